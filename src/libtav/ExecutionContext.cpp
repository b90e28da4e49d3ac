#include "ExecutionContext.h"

#include <exception>
#include <mutex>
#include <sstream>

#include <lua.hpp>
#include <luabind/error.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/open.hpp>

LuaError::LuaError(int code, const std::string& message)
    : std::runtime_error([&] {
          std::ostringstream text;
          text << "Lua error " << code << ": " << message;
          return text.str();
      }())
    , code(code)
{
}

LuaError LuaError::createFromStack(lua_State* L, int code)
{
    std::string message = _stackGetString(L);
    lua_settop(L, -2);
    return LuaError(code, message);
}

std::string _stackGetString(lua_State* L)
{
    // lua_tolstring converts a number in place and answers NULL for every other non-string.
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    return text ? std::string(text, len) : std::string();
}

namespace {

// The binding runtime's own fallback dresses an exception's text with its type name; scripts and
// hosts are promised the text alone.
void pushWhat(lua_State* L, const std::exception& e)
{
    // A luabind::error means a Lua call made from C++ failed and its error value already lies on
    // the stack: keep that value instead of replacing it with a generic text.
    if (dynamic_cast<const luabind::error*>(&e))
        return;
    lua_pushstring(L, e.what());
}

}  // namespace

void installScriptExceptionHandler()
{
    // The handler chain lives in the binding runtime and is process-wide: register exactly once.
    static std::once_flag once;
    std::call_once(once, [] { luabind::register_exception_handler<std::exception>(&pushWhat); });
}

ExecutionContext::ExecutionContext()
    : luaState(luaL_newstate())
{
    if (!luaState)
        throw LuaError(LUA_ERRMEM, "not enough memory");
    installScriptExceptionHandler();
    luaL_openlibs(luaState);
    luabind::open(luaState);
}

ExecutionContext::~ExecutionContext()
{
    lua_close(luaState);
}

void ExecutionContext::stackCall(int nargs, int nresults)
{
    int status = lua_pcall(luaState, nargs, nresults, 0);
    if (status != 0)
        throw LuaError::createFromStack(luaState, status);
}

IFunction::~IFunction() = default;

Function::Function(std::string chunk)
    : bytecode(std::move(chunk))
{
}

const char* Function::getBytecodePtr() const
{
    return bytecode.data();
}

size_t Function::getBytecodeLen() const
{
    return bytecode.size();
}

const Function Function::EmptyFunction("return function() end");

namespace luabind {

template<>
void push<IFunction const>(lua_State* L, IFunction const& function)
{
    const char* chunk = function.getBytecodePtr();
    size_t len = function.getBytecodeLen();
    int status = luaL_loadbuffer(L, chunk, len, "push");
    if (status != 0)
        throw LuaError::createFromStack(L, status);
    status = lua_pcall(L, 0, 1, 0);
    if (status != 0)
        throw LuaError::createFromStack(L, status);
}

template<>
void push<Function const>(lua_State* L, Function const& function)
{
    push<IFunction const>(L, static_cast<IFunction const&>(function));
}

}  // namespace luabind
