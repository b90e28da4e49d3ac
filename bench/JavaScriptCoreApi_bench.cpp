// Reading a number property from a rule: JSObject.getProperty followed by JSValue.toNumber through
// the bindings, against a bare lua_CFunction making the same two engine calls, in the same Lua loop
// and the same run. Prints the ratio of the two. A second pair does the same for a property holding
// an object, whose result handle has to keep the value alive.
#include "libtav/ExecutionContext.h"
#include "libtav/JavaScriptCoreApiRows.h"

#include "BenchRatio.h"
#include "LuaLoops.h"

#include <benchmark/benchmark.h>

#include <luabind/luabind.hpp>

#include <cstdio>
#include <string>

namespace {

struct Fixture {
    Fixture()
    {
        group = JSContextGroupCreate();
        context = JSGlobalContextCreateInGroup(group, nullptr);
        JSStringRef source = JSStringCreateWithUTF8CString("var target = { x: 42, o: { y: 1 } };");
        JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
        JSStringRelease(source);
        JSStringRef targetName = JSStringCreateWithUTF8CString("target");
        target = JSValueToObject(
            context, JSObjectGetProperty(context, JSContextGetGlobalObject(context), targetName, nullptr), nullptr);
        JSStringRelease(targetName);
        JSValueProtect(context, target);

        L = state.luaState;
        registerJavaScriptCoreApi(L);
        luabind::globals(L)["ctx"] = JSRetainPtr<JSGlobalContextRef>(context);
        luabind::globals(L)["target"] = WebKit::WKRetainPtr<JSObjectRef>(WebKit::JSValueHandleContext(context), target);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &bareGetNumber, 1);
        lua_setglobal(L, "bareGetNumber");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &bareGetObjectIsObject, 1);
        lua_setglobal(L, "bareGetObjectIsObject");
        const char* loops = R"(
            local ctx, target = ctx, target
            local getProperty, toNumber, isObject = JSObject.getProperty, JSValue.toNumber, JSValue.isObject
            local x, o = JSString.createWithUTF8CString('x'), JSString.createWithUTF8CString('o')
            local bareGetNumber, bareGetObjectIsObject = bareGetNumber, bareGetObjectIsObject
            loops = {
                bound = function(n) local s = 0 for i = 1, n do s = s + toNumber(ctx, getProperty(ctx, target, x)) end return s end,
                bare = function(n) local s = 0 for i = 1, n do s = s + bareGetNumber(ctx, target, x) end return s end,
                boundObject = function(n) local s = 0 for i = 1, n do if isObject(ctx, getProperty(ctx, target, o)) then s = s + 1 end end return s end,
                bareObject = function(n) local s = 0 for i = 1, n do if bareGetObjectIsObject(ctx, target, o) then s = s + 1 end end return s end,
            }
        )";
        lualoops::load(state, loops);
        x = JSStringCreateWithUTF8CString("x");
        o = JSStringCreateWithUTF8CString("o");
    }

    static Fixture& of(lua_State* L) { return *static_cast<Fixture*>(lua_touserdata(L, lua_upvalueindex(1))); }

    // The same two engine calls as the bound pair, with nothing around them.
    static int bareGetNumber(lua_State* L)
    {
        Fixture& f = of(L);
        JSValueRef value = JSObjectGetProperty(f.context, f.target, f.x, nullptr);
        lua_pushnumber(L, JSValueToNumber(f.context, value, nullptr));
        return 1;
    }

    static int bareGetObjectIsObject(lua_State* L)
    {
        Fixture& f = of(L);
        JSValueRef value = JSObjectGetProperty(f.context, f.target, f.o, nullptr);
        lua_pushboolean(L, JSValueIsObject(f.context, value));
        return 1;
    }

    void run(benchmark::State& bench, const char* loop) { lualoops::run(state, bench, loop); }

    JSContextGroupRef group;
    JSGlobalContextRef context;
    JSObjectRef target;
    JSStringRef x = nullptr;
    JSStringRef o = nullptr;
    ExecutionContext state;
    lua_State* L;
};

// Lives until the process ends.
Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_BoundGetPropertyToNumber(benchmark::State& state)
{
    fixture().run(state, "bound");
}
BENCHMARK(BM_BoundGetPropertyToNumber);
void BM_BareGetPropertyToNumber(benchmark::State& state)
{
    fixture().run(state, "bare");
}
BENCHMARK(BM_BareGetPropertyToNumber);
void BM_BoundGetObjectIsObject(benchmark::State& state)
{
    fixture().run(state, "boundObject");
}
BENCHMARK(BM_BoundGetObjectIsObject);
void BM_BareGetObjectIsObject(benchmark::State& state)
{
    fixture().run(state, "bareObject");
}
BENCHMARK(BM_BareGetObjectIsObject);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 6, reporter);
    benchratio::printRatio(reporter, "BM_BoundGetPropertyToNumber", "BM_BareGetPropertyToNumber",
                           "ratio getProperty+toNumber bound / bare: %.3f (target <= 2)\n");
    benchratio::printRatio(reporter, "BM_BoundGetObjectIsObject", "BM_BareGetObjectIsObject",
                           "ratio getProperty of an object + isObject bound / bare: %.3f\n");
    return 0;
}
