/*
 * Finds fixed-size records in sorted blobs for both lazy checkers. slotOf() picks the blob from a
 * key's leading bits, looksSane() samples the order of a blob, and holdsRecord() runs one binary
 * search over one of two record readers. The search gives right answers only on ascending records.
 */
#include "commons/GoogleSafebrowsingApi/LazyKeyBlobs.h"

#include <cstring>

namespace lazyblobs {

unsigned int slotOf(const std::vector<unsigned char>& key, int bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the single-slot case is answered apart.
    if (bits == 0) {
        return 0;
    }
    const unsigned int value = (static_cast<unsigned int>(key[0]) << 24) | (static_cast<unsigned int>(key[1]) << 16) |
                               (static_cast<unsigned int>(key[2]) << 8) | static_cast<unsigned int>(key[3]);
    // With bits 4, a key starting AB CD EF 01 (hex) goes to slot 10, its top four bits.
    return value >> (32 - bits);
}

bool looksSane(const std::string& data, int step)
{
    if (data.empty() || data.size() % 4 != 0) {
        return false;
    }
    const size_t records = data.size() / 4;
    const size_t stride = step < 1 ? 1 : static_cast<size_t>(step);  // a step below 1 would never advance
    // With step 2 the pairs (0,1) and (2,3) are compared but not (1,2); a single record passes.
    for (size_t i = 0; i + 1 < records; i += stride) {
        if (std::memcmp(data.data() + 4 * i, data.data() + 4 * (i + 1), 4) > 0) {
            return false;
        }
    }
    return true;
}

namespace {

// Records of 4 bytes compare in memcmp order as big-endian numbers; read that way the search needs
// no call per step (the host keys and prefixes of both checkers are 4 bytes long).
struct FourByteRecords {
    const char* base;
    size_t length;
    static unsigned int read(const char* p)
    {
        unsigned int value;
        std::memcpy(&value, p, 4);
        // The swap turns a little-endian load into the big-endian value: bytes 00 00 01 00 give
        // 256.
        return __builtin_bswap32(value);
    }
    int compare(size_t index, const unsigned char* key) const
    {
        const unsigned int record = read(base + index * 4);
        const unsigned int wanted = read(reinterpret_cast<const char*>(key));
        return record < wanted ? -1 : (record > wanted ? 1 : 0);
    }
};

struct AnyRecords {
    const char* base;
    size_t length;
    int compare(size_t index, const unsigned char* key) const
    {
        return std::memcmp(base + index * length, key, length);
    }
};

template <class Records> bool binarySearch(const Records& records, size_t count, const unsigned char* key)
{
    size_t lo = 0;
    // Needs a count above 0, which holdsRecord() ensures.
    size_t hi = count - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        const int order = records.compare(mid, key);
        if (order == 0) {
            return true;
        }
        if (order > 0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    // The loop ends with lo and hi equal or adjacent and does not compare the first and last
    // records itself, so both ends are tested here.
    return records.compare(lo, key) == 0 || records.compare(hi, key) == 0;
}

}  // namespace

bool holdsRecord(const std::string& blob, const unsigned char* key, size_t length)
{
    const size_t count = blob.size() / length;
    if (count == 0) {
        return false;
    }
    if (length == 4) {
        return binarySearch(FourByteRecords{blob.data(), length}, count, key);
    }
    return binarySearch(AnyRecords{blob.data(), length}, count, key);
}

}  // namespace lazyblobs
