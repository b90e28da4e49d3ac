// A Lua state for the binding tests: run chunks, set and read globals, and describe in one line
// what an expression gives, errors included.
#pragma once

#include "libtav/ExecutionContext.h"

#include <luabind/luabind.hpp>

#include <memory>
#include <string>

namespace tavtest {

class ScriptState {
public:
    ScriptState() : _context(new ExecutionContext)
    {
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

    template <typename T> void set(const char* name, const T& value) { luabind::globals(L())[name] = value; }

    luabind::object get(const char* name) { return luabind::globals(L())[name]; }

    void collect() { lua_gc(L(), LUA_GCCOLLECT, 0); }
    // Closes the state: every script object is destroyed.
    void close() { _context.reset(); }

private:
    std::unique_ptr<ExecutionContext> _context;
};

}  // namespace tavtest
