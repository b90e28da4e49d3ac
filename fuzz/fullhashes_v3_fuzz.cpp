// The protocol-v3 full-hash answer parser over arbitrary bytes: it must never fail, never read past
// the answer, and return only hashes that lie whole inside it.
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi_v3.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static boost::mutex mutex;
    static LazyGoogleSafebrowsingApi_v3 checker(0, &mutex);
    const std::string answer(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const std::string& hash : checker.parseFullHashesAnswer(answer)) {
        if (hash.empty() || answer.find(hash) == std::string::npos) {
            std::fprintf(stderr, "a hash that is not a piece of the answer\n");
            std::abort();
        }
        total += hash.size();
    }
    if (total > size) {
        std::fprintf(stderr, "the hashes hold more bytes than the answer\n");
        std::abort();
    }
    return 0;
}
