// Canonicalisation and lookup expressions over arbitrary bytes. For every input the canonical URL
// must hold only printable ASCII, every "%" in it must start an escape of two upper-case hex digits,
// canonicalising it again must change nothing, and its lookup expressions must be well formed.
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "commons/GoogleSafebrowsingApi/UrlVariations.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

[[noreturn]] void fail(const char* what, const std::string& input, const std::string& canonical)
{
    std::fprintf(stderr, "%s\ninput:     '%s'\ncanonical: '%s'\n", what, input.c_str(), canonical.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string canonical = canonicalizeURL(input);

    for (size_t i = 0; i < canonical.size(); ++i) {
        const unsigned char c = canonical[i];
        if (c <= 0x20 || c >= 0x7F) {
            fail("control, space or high byte in the canonical URL", input, canonical);
        }
        if (c == '%' && (i + 2 >= canonical.size() || !isUpperHex(canonical[i + 1]) || !isUpperHex(canonical[i + 2]))) {
            fail("'%' without two upper-case hex digits", input, canonical);
        }
    }
    if (canonical.empty()) {
        return 0;  // the text did not parse; "" is the failure value, not a canonical URL
    }
    const std::string again = canonicalizeURL(canonical);
    if (again != canonical) {
        fail(("canonicalising again changed the URL to '" + again + "'").c_str(), input, canonical);
    }

    try {
        const std::vector<std::string> expressions = get_url_variations(canonical);
        if (expressions.size() > 30) {
            fail("more than 30 lookup expressions", input, canonical);
        }
        for (const std::string& e : expressions) {
            if (e.find('/') == std::string::npos) {
                fail("lookup expression without a host part", input, canonical);
            }
        }
    } catch (const std::runtime_error&) {
        // a canonical text that the URI parser rejects is reported by host_from_url
    }
    return 0;
}
