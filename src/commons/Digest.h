// SHA-256 and MD5 digests (libgcrypt). Every host key, hash prefix and full hash of the Safe
// Browsing client is a SHA-256 digest or a prefix of one.
#pragma once

#include <string>

// The 32 raw bytes of the SHA-256 digest of the data, zero bytes included.
std::string sha256sum(const void* data, unsigned int length);
std::string sha256sum(const std::string& data);

// The first n bytes of the SHA-256 digest; an n above 32 gives the whole 32-byte digest.
std::string sha256sum_truncated(const void* data, unsigned int length, unsigned int n);
std::string sha256sum_truncated(const std::string& data, unsigned int n);

// A raw MD5 digest, in the order the digest function produces it.
struct md5_t {
    unsigned char digest[16];

    // 32 hex digits, two per byte in digest order; upper case when the flag is set.
    std::string toHex(bool upperCase = true) const;
};

// The MD5 digest of the file's bytes, read in blocks of 1024; a read error ends the data.
// Throws std::runtime_error "opening file error " when the file cannot be opened, and
// "md5_file(): can't open MD5" when MD5 is unavailable (libgcrypt in FIPS mode).
md5_t md5_file(const char* path);
