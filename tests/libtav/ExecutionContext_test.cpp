#include "libtav/ExecutionContext.h"
#include "support/RuleDatabase.h"

#include <gtest/gtest.h>

#include <luabind/class.hpp>
#include <luabind/function.hpp>
#include <luabind/luabind.hpp>

#include <stdexcept>
#include <string>

namespace {

class ExecutionContextTest : public ::testing::Test {
protected:
    ExecutionContext ctx;
    lua_State* L = ctx.luaState;

    // Pushes the rule made by `chunk`, calls it with no arguments and returns its results as text.
    std::string pushAndCall(const IFunction& rule, int nresults)
    {
        int base = lua_gettop(L);
        luabind::push<IFunction const>(L, rule);
        EXPECT_EQ(lua_gettop(L), base + 1);
        ctx.stackCall(0, nresults);
        std::string out;
        for (int i = base + 1; i <= lua_gettop(L); ++i) {
            if (i > base + 1)
                out += ",";
            out += lua_isnil(L, i) ? "nil" : std::string(lua_tostring(L, i));
        }
        lua_settop(L, base);
        return out;
    }
};

TEST_F(ExecutionContextTest, PushedRulesRunWithTheirResults)
{
    struct Case {
        std::string chunk;
        int nresults;
        std::string expected;
    } cases[] = {
        // every standard library is open
        {"return function() return string.upper('ab') .. math.floor(2.5) .. type(io.write) .. "
         "type(os.time) .. type(table.concat) .. type(debug.traceback) .. type(package.path) end",
         1, "AB2functionfunctionfunctionfunctionstring"},
        {Function::EmptyFunction.bytecode, 2, "nil,nil"},
        {"return function(...) return select('#', ...) end", 1, "0"},
        {"return function() return 1, 2, 3 end", LUA_MULTRET, "1,2,3"},
        {"return function() return 1, 2, 3 end", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        EXPECT_EQ(pushAndCall(Function(c.chunk), c.nresults), c.expected);
    }
    EXPECT_EQ(Function::EmptyFunction.bytecode, "return function() end");
}

TEST_F(ExecutionContextTest, PushKeepsExactlyTheChunksFirstResult)
{
    luabind::push<IFunction const>(L, Function("return 7, 8, 9"));
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tonumber(L, 1), 7);
    luabind::push<IFunction const>(L, Function("local x = 1"));
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(lua_isnil(L, 2));
    try {
        ctx.stackCall(0, 0);
        FAIL() << "calling nil succeeded";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.code, LUA_ERRRUN);
    }
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ExecutionContextTest, PrecompiledChunkRunsLikeItsSource)
{
    const std::string source = "local k = 40 return function(a) return k + a, 'x\\0y' end";
    std::string binary = tavtest::precompileLua(source);
    ASSERT_NE(binary.find('\0'), std::string::npos);
    ASSERT_EQ(binary.compare(0, 4, "\x1bLua"), 0);
    for (const std::string& chunk : {source, binary}) {
        Function rule(chunk);
        luabind::push<IFunction const>(L, rule);
        lua_pushinteger(L, 2);
        ctx.stackCall(1, 2);
        EXPECT_EQ(lua_tointeger(L, 1), 42);
        EXPECT_EQ(_stackGetString(L), std::string("x\0y", 3));
        lua_settop(L, 0);
    }
}

TEST_F(ExecutionContextTest, FailuresKeepTheStackBelow)
{
    struct Case {
        const char* chunk;
        bool failsInPush;
        int code;
        std::string whatStart;
        std::string whatEnd;
    } cases[] = {
        {"return function( end", true, LUA_ERRSYNTAX, "Lua error 3: [string \"push\"]:1:", ""},
        {"error('chunk broke')", true, LUA_ERRRUN, "Lua error 2: [string \"push\"]:1:", "chunk broke"},
        {"return function() error('rule broke') end", false, LUA_ERRRUN,
         "Lua error 2: [string \"push\"]:1:", ": rule broke"},
        {"return function() error({}) end", false, LUA_ERRRUN, "Lua error 2: ", ""},
        {"return function() error(nil) end", false, LUA_ERRRUN, "Lua error 2: ", ""},
        {"return function() error(12, 0) end", false, LUA_ERRRUN, "Lua error 2: 12", ""},
        {"return 5", false, LUA_ERRRUN, "Lua error 2: ", "attempt to call a number value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        lua_pushstring(L, "below1");
        lua_pushinteger(L, 2);
        try {
            luabind::push<IFunction const>(L, Function(c.chunk));
            ASSERT_FALSE(c.failsInPush);
            lua_pushstring(L, "argument");
            ctx.stackCall(1, 1);
            FAIL() << "no error";
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, c.code);
            std::string what = e.what();
            EXPECT_EQ(what.compare(0, c.whatStart.size(), c.whatStart), 0) << what;
            EXPECT_TRUE(what.size() >= c.whatEnd.size() &&
                        what.compare(what.size() - c.whatEnd.size(), c.whatEnd.size(), c.whatEnd) == 0)
                << what;
            if (std::string(c.chunk).find("error({})") != std::string::npos) {
                EXPECT_EQ(what, "Lua error 2: ");
            }
        }
        ASSERT_EQ(lua_gettop(L), 2);
        EXPECT_STREQ(lua_tostring(L, 1), "below1");
        EXPECT_EQ(lua_tointeger(L, 2), 2);
        lua_settop(L, 0);
    }
}

TEST(LuaError, MessageText)
{
    struct Case {
        int code;
        std::string message;
        std::string what;
    } cases[] = {
        {2, "boom", "Lua error 2: boom"},
        {-17, "x", "Lua error -17: x"},
        {0, "", "Lua error 0: "},
        {5, std::string("a\0b", 3), std::string("Lua error 5: a\0b", 16)},
    };
    for (const Case& c : cases) {
        LuaError e(c.code, c.message);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(std::string(e.what(), c.what.size()), c.what);
    }
}

TEST(StackGetString, ValuesOnTop)
{
    ExecutionContext ctx;
    lua_State* L = ctx.luaState;
    lua_pushlstring(L, "a\0b", 3);
    EXPECT_EQ(_stackGetString(L), std::string("a\0b", 3));
    lua_pushnumber(L, 1.5);
    EXPECT_EQ(_stackGetString(L), "1.5");
    for (const char* chunk : {"return nil", "return true", "return {}", "return print"}) {
        luaL_dostring(L, chunk);
        EXPECT_EQ(_stackGetString(L), "") << chunk;
    }
    EXPECT_EQ(lua_gettop(L), 6);  // nothing was popped
}

// Bound functions for the error-text tests.
struct Unregistered {};
void throwRuntime()
{
    throw std::runtime_error("SQLite error (some SQLite function returned 1)");
}
void throwLogic()
{
    throw std::logic_error("misused");
}
Unregistered makeUnregistered()
{
    return Unregistered();
}
void callFailingScript(lua_State* L)
{
    luabind::call_function<void>(L, "inner");
}

TEST_F(ExecutionContextTest, ExceptionsOfBoundFunctionsReachTheHostAsTheirText)
{
    // clang-format off
    luabind::module(L)[luabind::def("throwRuntime", &throwRuntime), luabind::def("throwLogic", &throwLogic),
                       luabind::def("makeUnregistered", &makeUnregistered),
                       luabind::def("callFailingScript", &callFailingScript)];
    // clang-format on
    ASSERT_EQ(luaL_dostring(L, "function inner() error('inner failure', 0) end"), 0);
    ExecutionContext second;  // a second context registers no second handler
    struct Case {
        const char* call;
        std::string what;
    } cases[] = {
        {"throwRuntime", "Lua error 2: SQLite error (some SQLite function returned 1)"},
        {"throwLogic", "Lua error 2: misused"},
        {"makeUnregistered", "Lua error 2: Trying to use unregistered class"},
        {"callFailingScript", "Lua error 2: inner failure"},
    };
    for (const Case& c : cases) {
        lua_getglobal(L, c.call);
        try {
            ctx.stackCall(0, 0);
            ADD_FAILURE() << c.call << " did not fail";
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, LUA_ERRRUN);
            EXPECT_EQ(std::string(e.what()), c.what);
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(ExecutionContextTest, ScriptValuesOfStoredFunctionsRunTheHook)
{
    Function rule("return function(a, b) return a * b end");
    luabind::object fromInterface(L, static_cast<IFunction const&>(rule));
    luabind::object fromFunction(L, rule);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(luabind::type(fromInterface), LUA_TFUNCTION);
    EXPECT_EQ(luabind::object_cast<int>(fromInterface(6, 7)), 42);
    EXPECT_EQ(luabind::object_cast<int>(fromFunction(3, 5)), 15);

    // as a table value and as an argument of a luabind call
    luabind::globals(L)["rule"] = static_cast<IFunction const&>(rule);
    ASSERT_EQ(luaL_dostring(L, "function apply(f, x) return f(x, 2) end"), 0);
    int product = luabind::call_function<int>(L, "rule", 4, 5);
    int applied = luabind::call_function<int>(L, "apply", rule, 21);
    EXPECT_EQ(product, 20);
    EXPECT_EQ(applied, 42);

    try {
        luabind::object broken(L, Function("return function("));
        FAIL() << "a chunk that does not compile became a value";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.code, LUA_ERRSYNTAX);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace

namespace {

struct Bound {
    long double wide = 1.5L;  // an over-aligned member, like the binding runtime's own records
};

TEST_F(ExecutionContextTest, UserdataIsAlignedForTheBindingRuntime)
{
    luabind::module(L)[luabind::class_<Bound>("Bound").def(luabind::constructor<>())];
    Bound host;
    for (int i = 0; i < 64; ++i) {
        luabind::object(L, &host).push(L);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)) % alignof(std::max_align_t), 0u);
        lua_newuserdata(L, 1 + i);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)) % alignof(std::max_align_t), 0u);
        ASSERT_EQ(luaL_dostring(L,
                                "local b = Bound() local t = {} for i = 1, 100 do t[i] = tostring(i) end "
                                "return b, table.concat(t)"),
                  0);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(lua_touserdata(L, -2)) % alignof(std::max_align_t), 0u);
        lua_settop(L, 0);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace

namespace {

// Refuses any single allocation above 1 MiB, passing the rest to the context's own allocator.
struct Limit {
    lua_Alloc inner;
    void* innerData;
};

void* limitedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    Limit* limit = static_cast<Limit*>(ud);
    if (newSize > (1u << 20) && newSize > oldSize)
        return nullptr;
    return limit->inner(limit->innerData, block, oldSize, newSize);
}

TEST_F(ExecutionContextTest, MemoryExhaustionIsCodeFour)
{
    Limit limit;
    limit.inner = lua_getallocf(L, &limit.innerData);
    lua_setallocf(L, &limitedAlloc, &limit);
    lua_pushinteger(L, 1);
    try {
        luabind::push<IFunction const>(L, Function("local s = string.rep('x', 4 * 1024 * 1024) return function() end"));
        ADD_FAILURE() << "push succeeded";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.code, LUA_ERRMEM);
        EXPECT_STREQ(e.what(), "Lua error 4: not enough memory");
    }
    luabind::push<IFunction const>(L, Function("return function() return string.rep('x', 4 * 1024 * 1024) end"));
    try {
        ctx.stackCall(0, 1);
        ADD_FAILURE() << "call succeeded";
    } catch (const LuaError& e) {
        EXPECT_EQ(e.code, LUA_ERRMEM);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    lua_setallocf(L, limit.inner, limit.innerData);
}

}  // namespace
