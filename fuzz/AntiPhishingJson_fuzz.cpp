// Custom-search answers from the network: parsing and the host match must neither throw nor read
// past the answer, whatever the bytes.
#include "AntiPhishingSolution.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static AntiPhishingSolution solution;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json::Value items = solution.parseStringJson(text);
    solution.matchHost(items, "www.bank.example");
    // The host of the first link, when there is one, makes the comparison itself run.
    if (items.isArray() && items.size() > 0 && items[0u].isObject() && items[0u]["link"].isString()) {
        const std::string link = items[0u]["link"].asString();
        const std::string::size_type start = link.find("://");
        if (start != std::string::npos) {
            solution.matchHost(items, link.substr(start + 3, link.find('/', start + 3) - start - 3));
        }
    }
    return 0;
}
