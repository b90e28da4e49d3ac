// Custom-search answers from the network: parsing and the host match must neither throw nor read
// past the answer, whatever the bytes.
#include "commons/AntiPhishingSolution.h"

#include <cstddef>
#include <cstdint>
#include <string>

// libsoup interns every scheme it parses, and GLib drops (by design) its old quark array each time
// the array grows: not a leak of ours. Full stacks at allocation let the suppressions below name
// only that road.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=8";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:g_intern_static_string\nleak:g_intern_string\nleak:_dl_init\n";
}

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
