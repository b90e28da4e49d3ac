#include "libtav/ExecutionContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
      }()),
      code(code)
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

// Lua 5.1 aligns a userdata's payload to 8 bytes only: it follows a 40-byte header in a block that
// malloc aligns to 16. The binding runtime places its object records, which ask for 16-byte
// alignment, in such payloads. This allocator hands Lua every block 8 bytes past what malloc
// returned (16-byte aligned on this platform), so that the payload behind a userdata header lands on
// a 16-byte boundary. Every block keeps the 8-byte alignment that Lua itself needs.
const size_t kShift = 8;

void* alignedLuaAlloc(void*, void* block, size_t, size_t newSize)
{
    char* base = block ? static_cast<char*>(block) - kShift : nullptr;
    if (newSize == 0) {
        std::free(base);
        return nullptr;
    }
    if (newSize > SIZE_MAX - kShift)
        return nullptr;
    char* moved = static_cast<char*>(std::realloc(base, newSize + kShift));
    return moved ? moved + kShift : nullptr;  // on failure Lua keeps the old block
}

// The same report as the auxiliary library's own panic function.
int panic(lua_State* L)
{
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
    return 0;
}

}  // namespace

void installScriptExceptionHandler()
{
    // The handler chain lives in the binding runtime and is process-wide: register exactly once.
    static std::once_flag once;
    std::call_once(once, [] { luabind::register_exception_handler<std::exception>(&pushWhat); });
}

ExecutionContext::ExecutionContext() : luaState(lua_newstate(&alignedLuaAlloc, nullptr))
{
    if (!luaState)
        throw LuaError(LUA_ERRMEM, "not enough memory");
    lua_atpanic(luaState, &panic);
    try {
        installScriptExceptionHandler();
        luaL_openlibs(luaState);
        luabind::open(luaState);
    } catch (...) {
        lua_close(luaState);  // no destructor runs for a constructor that throws
        throw;
    }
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

Function::Function(std::string chunk) : bytecode(std::move(chunk)) {}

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

template <> void push<IFunction const>(lua_State* L, IFunction const& function)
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

template <> void push<Function const>(lua_State* L, Function const& function)
{
    push<IFunction const>(L, static_cast<IFunction const&>(function));
}

}  // namespace luabind
