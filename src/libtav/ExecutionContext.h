// The script runtime: one Lua 5.1 state per ExecutionContext, the one error type for every failed
// load or call (LuaError), and stored rule chunks (IFunction, Function).
//
// A stored chunk is a chunk whose execution returns the rule function. Making a script value of an
// IFunction (luabind::object(L, function), assigning it into a table, or passing it to a luabind
// call) loads and runs the chunk and leaves the function it returns; every failure there is a
// LuaError. Binding helpers include this header to get the binding runtime with the library's
// error texts: a C++ exception escaping a bound function reaches Lua as its what() text alone.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

// A failed Lua load or call: `code` is Lua's status (2 run-time, 3 syntax, 4 memory, 5 error in the
// error handler); what() is "Lua error <code>: <message>".
class LuaError : public std::runtime_error {
public:
    LuaError(int code, const std::string& message);

    // Takes the error value on top of the stack as the message (see _stackGetString) and pops it.
    static LuaError createFromStack(lua_State* L, int code);

    int code;
};

// The string at the top of the stack with its full length (zero bytes included); a number is
// converted in place by Lua; any other value gives "". Does not pop.
std::string _stackGetString(lua_State* L);

// Owns one Lua state with the standard libraries and the binding runtime opened. The state's
// allocator keeps userdata payloads 16-byte aligned, as the binding runtime's object records need
// (Lua's default one gives 8). Not copied: exactly one object closes each state. Used by one thread
// at a time.
class ExecutionContext {
public:
    // Throws LuaError with code 4 when no state can be created.
    ExecutionContext();
    ~ExecutionContext();
    ExecutionContext(const ExecutionContext&) = delete;
    ExecutionContext& operator=(const ExecutionContext&) = delete;

    // Calls the function below the top `nargs` values in protected mode; `nresults` may be
    // LUA_MULTRET. On failure the function and its arguments are gone, the error value is popped and
    // LuaError is thrown: the stack is as it was below the function. Nothing but LuaError leaves it.
    void stackCall(int nargs, int nresults);

    lua_State* luaState;
};

// Makes the binding runtime turn a C++ exception of a bound function into a Lua error whose value
// is what() alone. Safe to call many times and from several threads; ExecutionContext calls it.
void installScriptExceptionHandler();

// The bytes of a stored Lua chunk (source text or precompiled Lua 5.1).
class IFunction {
public:
    virtual const char* getBytecodePtr() const = 0;
    virtual size_t getBytecodeLen() const = 0;
    virtual ~IFunction();
};

class Function : public IFunction {
public:
    explicit Function(std::string chunk);

    // Valid as long as this object lives unchanged.
    const char* getBytecodePtr() const override;
    size_t getBytecodeLen() const override;

    // Byte for byte, zero bytes included.
    std::string bytecode;

    // "return function() end": what a missing rule runs as.
    static const Function EmptyFunction;
};

namespace luabind {

// The push hook: loads the chunk (named "push") and runs it with no arguments, leaving its single
// result on the stack. On failure the stack is unchanged and LuaError is thrown.
template <> void push<IFunction const>(lua_State* L, IFunction const& function);

// The same for a Function named by its own type, so that luabind::object(L, rule) needs no cast.
template <> void push<Function const>(lua_State* L, Function const& function);

// Arguments of luabind calls (call_function, object::operator()) are converted here, not through
// push; these run the same hook. A stored chunk is never read back from Lua.
template <> struct default_converter<IFunction> {
    typedef boost::mpl::false_ is_native;
    int consumed_args() const { return 1; }
    template <class U> static int match(lua_State*, U, int) { return -1; }
    template <class U> void converter_postcall(lua_State*, U const&, int) {}
    void apply(lua_State* L, IFunction const& function) { push<IFunction const>(L, function); }
};

template <> struct default_converter<Function> : default_converter<IFunction> {
};

}  // namespace luabind
