// The redirect chunk data reader alone, without a database: whatever the bytes, every header and
// entry it hands over lies inside the data and has the shape its header gives, an error names a
// byte inside the data, and nothing is read after the end or an error.
#include "commons/GoogleSafebrowsingApi/WireReaders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    gdbwire::ChunkReader reader(input);
    gdbwire::ChunkHeader header;
    uint64_t bodies = 0;
    while (reader.nextChunk(header)) {
        const bool sub = header.type == "s";
        if (!sub && header.type != "a")
            abort();
        bodies += header.length;
        if (bodies > size)  // bodies lie inside the data, one after the other
            abort();
        uint64_t used = 0;
        gdbwire::HostEntry entry;
        while (reader.body().nextEntry(entry)) {
            if (entry.hostkey.size() != 4 || (!entry.prefix.empty() && entry.prefix.size() != header.hashLen) ||
                (!sub && entry.addNum != 0))
                abort();
            used += entry.prefix.size() + (sub ? 4 : 0);
            if (used > header.length)
                abort();
        }
    }
    const gdbwire::ReadError& error = reader.error();
    if (error.offset > size || (error.kind == gdbwire::ReadError::Kind::kBadNumber) != static_cast<bool>(error.cause))
        abort();
    if (reader.nextChunk(header) || error.message().empty() == static_cast<bool>(error))
        abort();
    return 0;
}
