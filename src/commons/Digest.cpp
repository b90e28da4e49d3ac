/*
 * Computes SHA-256 digests of memory and an MD5 digest of a file through libgcrypt. The string
 * overloads forward to the pointer forms, and truncation cuts a full digest. Both hashing paths
 * run the one-time library setup before their first libgcrypt digest call, so callers need no
 * setup of their own.
 */
#include "commons/Digest.h"

#include "commons/StringUtils.h"

#include <cstdio>
#include <cstring>
#include <gcrypt.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// libgcrypt wants its version check to run before the first digest. A host that uses libgcrypt
// itself may have initialised it already; then it is left alone.
void ensureGcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
        }
    });
}

}  // namespace

std::string sha256sum(const void* data, unsigned int length)
{
    ensureGcrypt();
    std::string digest(gcry_md_get_algo_dlen(GCRY_MD_SHA256), '\0');
    // Gives libgcrypt a valid address when data is null, so null with length 0 yields the digest
    // of empty input.
    static const char empty = 0;
    gcry_md_hash_buffer(GCRY_MD_SHA256, &digest[0], data ? data : &empty, length);
    return digest;
}

std::string sha256sum(const std::string& data)
{
    return sha256sum(data.data(), static_cast<unsigned int>(data.size()));
}

std::string sha256sum_truncated(const void* data, unsigned int length, unsigned int n)
{
    std::string digest = sha256sum(data, length);
    // Only ever shortens: n = 4 keeps the first 4 bytes, while n = 40 leaves all 32, where an
    // unconditional resize would pad with zeros.
    if (n < digest.size()) {
        digest.resize(n);
    }
    return digest;
}

std::string sha256sum_truncated(const std::string& data, unsigned int n)
{
    return sha256sum_truncated(data.data(), static_cast<unsigned int>(data.size()), n);
}

std::string md5_t::toHex(bool upperCase) const
{
    std::string out;
    out.reserve(32);
    for (unsigned char byte : digest) {
        out += charToHex(static_cast<char>(byte), upperCase);
    }
    return out;
}

md5_t md5_file(const char* path)
{
    // A null path leaves the pointer empty and takes the same throw as a failed open; fclose is
    // not called for it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
    if (!file) {
        throw std::runtime_error("opening file error ");
    }
    ensureGcrypt();
    gcry_md_hd_t handle = nullptr;
    // MD5 may be unavailable (libgcrypt in FIPS mode): then there is no handle to feed.
    if (gcry_md_open(&handle, GCRY_MD_MD5, 0) != 0 || !handle) {
        throw std::runtime_error("md5_file(): can't open MD5");
    }
    std::unique_ptr<gcry_md_handle, void (*)(gcry_md_hd_t)> owner(handle, &gcry_md_close);
    char block[1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        gcry_md_write(handle, block, got);
    }
    md5_t result;
    // gcry_md_read finalises the hash and returns memory belonging to the handle, so the bytes are
    // copied before owner closes it.
    std::memcpy(result.digest, gcry_md_read(handle, GCRY_MD_MD5), sizeof result.digest);
    return result;
}
