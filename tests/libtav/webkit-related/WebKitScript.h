// A Lua state with the WebKit2 shared-API bindings, over the WebKit2 stand-in, for the binding
// tests (support/ScriptState.h runs chunks, pushes handles as globals and describes results).
#pragma once

#include "libtav/webkit-related/Webkit2SharedApiRows.h"

#include "StandinControl.h"
#include "support/ScriptState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wktest {

class WebKitScript : public tavtest::ScriptState {
public:
    // shared false: a state without the shared-API classes.
    explicit WebKitScript(bool shared = true)
    {
        if (shared)
            registerWebkit2SharedApi(L());
    }
};

// The journal without reference counting and the string and URL traffic of the conversions: the
// calls a binding made on purpose.
inline std::vector<std::string> boundCalls()
{
    static const char* const plumbing[] = {"WKRetain(",
                                           "WKRelease(",
                                           "WKStringCreateWithUTF8CString(",
                                           "WKURLCreateWithUTF8CString(",
                                           "WKStringGetMaximumUTF8CStringSize(",
                                           "WKStringGetUTF8CString(",
                                           "WKURLCopyString("};
    std::vector<std::string> out;
    for (const auto& entry : standin::journal()) {
        bool skip = false;
        for (const char* p : plumbing)
            skip = skip || entry.rfind(p, 0) == 0;
        if (!skip)
            out.push_back(entry);
    }
    return out;
}

}  // namespace wktest
