// The URL-part, percent-encoding and host-name helpers, and the protocol-text readers of the string
// helpers, over arbitrary bytes: URLs, host names and response lines come from pages, scripts and the
// network. Nothing may crash or read past the text; percent-encoding must come back unchanged.
#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const std::string& input, const std::string& got)
{
    std::fprintf(stderr, "%s\ninput: '%s'\ngot:   '%s'\n", what, input.c_str(), got.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The helpers see a C string: the text up to its first zero byte.
    const std::string text = input.substr(0, input.find('\0'));

    for (auto part : {&host_from_url, &path_from_url, &query_from_url}) {
        try {
            part(input);
        } catch (const std::runtime_error&) {
        }
    }
    const std::string encoded = uri_encode(input);
    const std::string decoded = uri_decode(encoded);
    if (decoded != text) {
        fail("decoding the encoded text did not give it back", input, decoded);
    }
    uri_decode(input);
    const std::string ascii = hostname_to_ascii(input);
    hostname_to_unicode(input);
    hostname_to_unicode(ascii);

    explode(":", input, 2u);
    explode(", ", input, true);
    hex_dump(input);
    binary_string_to_big_endian(input);
    strtoint(input);
    hextodec(input);
    try {
        from_string<int>(input);
    } catch (const std::logic_error&) {
    }
    try {
        from_string<unsigned int>(input);
    } catch (const std::logic_error&) {
    }
    try {
        vector_make_ranges(explode(",", input));
    } catch (const char*) {
    } catch (const std::string&) {
    }
    return 0;
}
