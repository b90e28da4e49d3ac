// A Lua state with the WebKit2 shared-API bindings, over the WebKit2 stand-in, for the binding
// tests: run chunks, push handles as globals, and describe what an expression gives.
#pragma once

#include "ExecutionContext.h"
#include "webkit-related/Webkit2SharedApi.h"

#include "StandinControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wktest {

class WebKitScript {
public:
    // shared false: a state without the shared-API classes.
    explicit WebKitScript(bool shared = true) : _context(new ExecutionContext)
    {
        if (shared)
            registerWebkit2SharedApi(L());
        run(R"(
            local function pack(...) return { n = select('#', ...), ... } end
            function __describe(f)
                local p = pack(pcall(f))
                __result = p[2]
                if not p[1] then return "error: " .. tostring(p[2]) end
                if p.n == 1 then return "nothing" end
                local v = p[2]
                if type(v) == "userdata" then return "object" end
                if v == nil then return "nil" end
                return type(v) .. " " .. tostring(v)
            end
        )");
    }

    lua_State* L() { return _context->luaState; }

    // Runs a chunk; a failure reaches the caller as LuaError.
    void run(const std::string& chunk)
    {
        if (luaL_loadbuffer(L(), chunk.data(), chunk.size(), "test") != 0)
            throw LuaError::createFromStack(L(), 3);
        _context->stackCall(0, 0);
    }

    // What the expression gives under pcall: "string <text>", "number <n>", "boolean true", "nil",
    // "object", "nothing" or "error: <message>". The value stays in the global __result.
    std::string describe(const std::string& expression)
    {
        run("__text = __describe(function() return " + expression + " end)");
        return luabind::object_cast<std::string>(luabind::globals(L())["__text"]);
    }

    template <typename T>
    void set(const char* name, const T& value)
    {
        luabind::globals(L())[name] = value;
    }

    luabind::object get(const char* name) { return luabind::globals(L())[name]; }

    void collect() { lua_gc(L(), LUA_GCCOLLECT, 0); }
    void close() { _context.reset(); }

private:
    std::unique_ptr<ExecutionContext> _context;
};

// The journal without reference counting and the string and URL traffic of the conversions: the
// calls a binding made on purpose.
inline std::vector<std::string> boundCalls()
{
    static const char* const plumbing[] = {"WKRetain(", "WKRelease(", "WKStringCreateWithUTF8CString(",
                                           "WKURLCreateWithUTF8CString(", "WKStringGetMaximumUTF8CStringSize(",
                                           "WKStringGetUTF8CString(", "WKURLCopyString("};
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
