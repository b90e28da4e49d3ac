// The full-hash answer reader: every record it hands over lies inside the answer, in order, and
// no input makes it read past the end.
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    try {
        GoogleDB::readFullHashAnswer(input, [&](const GoogleDB::ChunkEntry& record) {
            total += record.prefix.size() + record.list.size();
            if (total > size || record.list.find(':') != std::string::npos || !record.hostkey.empty())
                abort();
        });
    } catch (const std::logic_error&) {
    }
    return 0;
}
