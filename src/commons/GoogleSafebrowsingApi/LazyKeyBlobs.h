// The sorted key blobs shared by the two lazy checkers: 1 << bits byte strings of fixed-size records
// in ascending unsigned byte order, the blob of a key chosen by its leading bits. Internal to the
// checkers; hosts use the checker classes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lazyblobs {

// The slot of a key: its first 4 bytes as a big-endian number, shifted right by 32 - bits.
unsigned int slotOf(const std::vector<unsigned char>& key, int bits);

// Sampled check of a blob of 4-byte records: not empty, whole records, and for i = 0, step, 2 step,
// ... record i not greater than record i + 1.
bool looksSane(const std::string& data, int step);

// Whether the blob holds a record equal to the first `length` bytes of `key`: a binary search over
// its blob.size() / length whole records (equal neighbours allowed).
bool holdsRecord(const std::string& blob, const unsigned char* key, size_t length);

}  // namespace lazyblobs
