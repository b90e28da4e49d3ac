#include "GoogleSafebrowsingApi/LazyKeyBlobs.h"

#include <cstring>

namespace lazyblobs {

unsigned int slotOf(const std::vector<unsigned char>& key, int bits)
{
    if (bits == 0) {
        return 0;
    }
    const unsigned int value = (static_cast<unsigned int>(key[0]) << 24) | (static_cast<unsigned int>(key[1]) << 16)
        | (static_cast<unsigned int>(key[2]) << 8) | static_cast<unsigned int>(key[3]);
    return value >> (32 - bits);
}

bool looksSane(const std::string& data, int step)
{
    if (data.empty() || data.size() % 4 != 0) {
        return false;
    }
    const size_t records = data.size() / 4;
    const size_t stride = step < 1 ? 1 : static_cast<size_t>(step);  // a step below 1 would never advance
    for (size_t i = 0; i + 1 < records; i += stride) {
        if (std::memcmp(data.data() + 4 * i, data.data() + 4 * (i + 1), 4) > 0) {
            return false;
        }
    }
    return true;
}

bool holdsRecord(const std::string& blob, const unsigned char* key, size_t length)
{
    const size_t records = blob.size() / length;
    if (records == 0) {
        return false;
    }
    const char* base = blob.data();
    size_t lo = 0;
    size_t hi = records - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        const int order = std::memcmp(base + mid * length, key, length);
        if (order == 0) {
            return true;
        }
        if (order > 0) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return std::memcmp(base + lo * length, key, length) == 0 || std::memcmp(base + hi * length, key, length) == 0;
}

}  // namespace lazyblobs
