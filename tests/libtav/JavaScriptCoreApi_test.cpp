#include "libtav/ExecutionContext.h"
#include "libtav/JavaScriptCoreApiRows.h"

#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

// The engine's synchronous full collection (exported, not in its public headers).
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef ctx);

// A ledger of every reference and protection the process takes through the engine's C interface.
// The functions below stand in front of the engine's own (the library's calls reach them first)
// and forward to it; the engine's own allocator is invisible to the leak checker, so this is how
// a lost or doubled release shows.
namespace {

struct Ledger {
    std::mutex mutex;
    std::map<const void*, long> strings;  // JSStringRef: references held
    std::map<const void*, long> arrays;  // JSPropertyNameArrayRef: references held
    std::map<const void*, long> contexts;  // JSGlobalContextRef: references held
    std::map<const void*, long> protections;  // JSValueRef: protections held
    long overReleases = 0;  // a release or unprotect of nothing held
    long unprotectsOnReleasedContext = 0;
    long unprotectCalls = 0;
    size_t lastUTF8BufferSize = 0;

    void add(std::map<const void*, long>& m, const void* p, long n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!p)
            return;
        long& count = m[p];
        count += n;
        if (count < 0)
            ++overReleases;
    }
    long count(std::map<const void*, long>& m, const void* p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = m.find(p);
        return found == m.end() ? 0 : found->second;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto* m : {&strings, &arrays, &contexts, &protections})
            m->clear();
        overReleases = unprotectsOnReleasedContext = unprotectCalls = 0;
        lastUTF8BufferSize = 0;
    }
    // Entries still held, and releases of nothing held, over every map.
    long unbalanced()
    {
        std::lock_guard<std::mutex> lock(mutex);
        long n = overReleases;
        for (auto* m : {&strings, &arrays, &contexts, &protections})
            for (auto& entry : *m)
                n += entry.second != 0;
        return n;
    }
};

Ledger& ledger()
{
    static Ledger* l = new Ledger;
    return *l;
}

template <typename F> F engine(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f)
        abort();
    return reinterpret_cast<F>(f);
}

#define ENGINE(name) static auto real = engine<decltype(&::name)>(#name)

}  // namespace

extern "C" {

JSStringRef JSStringCreateWithUTF8CString(const char* string)
{
    ENGINE(JSStringCreateWithUTF8CString);
    JSStringRef s = real(string);
    ledger().add(ledger().strings, s, 1);
    return s;
}

JSStringRef JSStringCreateWithCharacters(const JSChar* chars, size_t numChars)
{
    ENGINE(JSStringCreateWithCharacters);
    JSStringRef s = real(chars, numChars);
    ledger().add(ledger().strings, s, 1);
    return s;
}

JSStringRef JSValueToStringCopy(JSContextRef ctx, JSValueRef value, JSValueRef* exception)
{
    ENGINE(JSValueToStringCopy);
    JSStringRef s = real(ctx, value, exception);
    ledger().add(ledger().strings, s, 1);
    return s;
}

JSStringRef JSStringRetain(JSStringRef string)
{
    ENGINE(JSStringRetain);
    ledger().add(ledger().strings, string, 1);
    return real(string);
}

void JSStringRelease(JSStringRef string)
{
    ENGINE(JSStringRelease);
    ledger().add(ledger().strings, string, -1);
    real(string);
}

size_t JSStringGetUTF8CString(JSStringRef string, char* buffer, size_t bufferSize)
{
    ENGINE(JSStringGetUTF8CString);
    {
        std::lock_guard<std::mutex> lock(ledger().mutex);
        ledger().lastUTF8BufferSize = bufferSize;
    }
    return real(string, buffer, bufferSize);
}

JSPropertyNameArrayRef JSObjectCopyPropertyNames(JSContextRef ctx, JSObjectRef object)
{
    ENGINE(JSObjectCopyPropertyNames);
    JSPropertyNameArrayRef a = real(ctx, object);
    ledger().add(ledger().arrays, a, 1);
    return a;
}

JSPropertyNameArrayRef JSPropertyNameArrayRetain(JSPropertyNameArrayRef array)
{
    ENGINE(JSPropertyNameArrayRetain);
    ledger().add(ledger().arrays, array, 1);
    return real(array);
}

void JSPropertyNameArrayRelease(JSPropertyNameArrayRef array)
{
    ENGINE(JSPropertyNameArrayRelease);
    ledger().add(ledger().arrays, array, -1);
    real(array);
}

JSGlobalContextRef JSGlobalContextRetain(JSGlobalContextRef ctx)
{
    ENGINE(JSGlobalContextRetain);
    ledger().add(ledger().contexts, ctx, 1);
    return real(ctx);
}

void JSGlobalContextRelease(JSGlobalContextRef ctx)
{
    ENGINE(JSGlobalContextRelease);
    ledger().add(ledger().contexts, ctx, -1);
    real(ctx);
}

void JSValueProtect(JSContextRef ctx, JSValueRef value)
{
    ENGINE(JSValueProtect);
    ledger().add(ledger().protections, value, 1);
    real(ctx, value);
}

void JSValueUnprotect(JSContextRef ctx, JSValueRef value)
{
    ENGINE(JSValueUnprotect);
    {
        std::lock_guard<std::mutex> lock(ledger().mutex);
        ++ledger().unprotectCalls;
        auto found = ledger().contexts.find(ctx);
        if (found != ledger().contexts.end() && found->second <= 0)
            ++ledger().unprotectsOnReleasedContext;
    }
    ledger().add(ledger().protections, value, -1);
    real(ctx, value);
}

}  // extern "C"

namespace {

// A context group like the one the browser's frames share, a context in it with a few fixtures,
// and a Lua state with the classes registered and the context pushed as the global `ctx`.
class JavaScriptCoreApiTest : public ::testing::Test {
protected:
    JavaScriptCoreApiTest()
    {
        ledger().reset();
        group = JSContextGroupCreate();
        context = JSGlobalContextCreateInGroup(group, nullptr);
        {
            std::lock_guard<std::mutex> lock(ledger().mutex);
            ledger().contexts[context] = 1;  // the reference creation handed us
        }
        evaluate(R"(
            var fx = {
                num: 42, str: 'abc', nul: null, und: undefined, yes: true,
                sym: Symbol('s'), big: 10n,
                obj: { a: 1 }, arr: [10, 20, 30],
                fn: function () {}, arrow: () => 1, cls: class {},
                ArrayCtor: Array, arrayProto: Array.prototype,
                thrower: { valueOf() { throw new Error('boom'); }, toString() { throw new Error('boom'); } },
            };
            Object.defineProperty(fx, 'badGetter', { get() { throw new Error('boom'); } });
        )");
        state.reset(new ExecutionContext);
        L = state->luaState;
        registerJavaScriptCoreApi(L);
        luabind::globals(L)["ctx"] = JSRetainPtr<JSGlobalContextRef>(context);
        run(R"(
            S = function(text) return JSString.createWithUTF8CString(text) end
            global = ctx:getGlobalObject()
            fx = JSValue.toObject(ctx, JSObject.getProperty(ctx, global, S('fx')))
            P = function(name) return JSObject.getProperty(ctx, fx, S(name)) end
            O = function(name) return JSValue.toObject(ctx, P(name)) end
        )");
    }

    ~JavaScriptCoreApiTest() override
    {
        state.reset();
        if (context)
            JSGlobalContextRelease(context);
        JSContextGroupRelease(group);
    }

    JSValueRef evaluate(const std::string& script)
    {
        JSStringRef source = JSStringCreateWithUTF8CString(script.c_str());
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(context, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        EXPECT_EQ(exception, nullptr) << script;
        return result;
    }

    // Runs a chunk; returns tostring of its first result, or throws LuaError.
    std::string run(const std::string& chunk)
    {
        int base = lua_gettop(L);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "rule") != 0) {
            std::string message = lua_tostring(L, -1);
            lua_settop(L, base);
            throw std::runtime_error("syntax: " + message);
        }
        state->stackCall(0, 1);
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        std::string out(text, length);
        lua_settop(L, base);
        return out;
    }

    // The message of the script error a chunk ends in ("" when it ends well).
    std::string errorOf(const std::string& chunk)
    {
        try {
            run(chunk);
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, LUA_ERRRUN);
            return e.what();
        }
        return "";
    }

    struct Case {
        const char* expression;  // Lua
        const char* expected;  // its tostring, or for error cases a part of the message
    };

    void expectResults(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            try {
                EXPECT_EQ(run(std::string("return ") + c.expression), c.expected);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    void expectErrors(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            EXPECT_NE(errorOf(std::string("return ") + c.expression).find(c.expected), std::string::npos)
                << errorOf(std::string("return ") + c.expression);
        }
    }

    void collectEverything()
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        for (int i = 0; i < 10; ++i)
            JSGarbageCollect(context);
        JSSynchronousGarbageCollectForDebugging(context);
    }

    JSContextGroupRef group = nullptr;
    JSGlobalContextRef context = nullptr;
    std::unique_ptr<ExecutionContext> state;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(JavaScriptCoreApiTest, StringFunctions)
{
    expectResults({
        {"S('abc'):getLength()", "3"},
        {"S('\\226\\130\\172'):getLength()", "1"},  // one code unit for the euro sign
        {"S('\\240\\159\\152\\128'):getLength()", "2"},  // a surrogate pair
        {"S('a\\0b'):getLength()", "1"},  // text ends at its first zero byte
        {"S(nil):getLength()", "0"},
        {"S('abc'):getMaximumUTF8CStringSize() >= 4", "true"},
        {"S('abc'):getUTF8CString(S('abc'):getMaximumUTF8CStringSize()) == 'abc\\0'", "true"},
        {"S('abc'):getUTF8CString(0) == ''", "true"},
        {"S('abc'):getUTF8CString(3) == 'ab\\0'", "true"},
        {"S('abc'):getUTF8CString(-1) == 'abc\\0'", "true"},  // wraps to a large size
        {"S('\\195\\169t\\195\\169'):getUTF8CString(100) == '\\195\\169t\\195\\169\\0'", "true"},
        {"S('abc'):isEqual(S('abc'))", "true"},
        {"S('abc'):isEqual(S('abd'))", "false"},
        {"S('abc'):isEqualToUTF8CString('abc')", "true"},
        {"S('abc'):isEqualToUTF8CString('ab')", "false"},
        {"S('abc'):isEqualToUTF8CString('abc\\0zz')", "true"},
        {"S('abc'):isEqualToUTF8CString(nil)", "false"},
        {"S('abc'):retain():isEqualToUTF8CString('abc')", "true"},
        {"(function() local s = S('abc') s:release() s:release() return s:getLength() end)()", "3"},
        {"JSString.createWithCharacters(nil, 0):getLength()", "0"},
        {"JSString.createWithCharacters(nil, 0):isEqual(S(''))", "true"},
    });
}

TEST_F(JavaScriptCoreApiTest, Utf8BufferIsCappedAt1024Bytes)
{
    std::string longText(2000, 'x');
    luabind::globals(L)["long"] = longText;
    EXPECT_EQ(run("return #S(long):getUTF8CString(5000)"), "1024");
    EXPECT_EQ(ledger().lastUTF8BufferSize, 1024u);
    EXPECT_EQ(run("return S(long):getUTF8CString(5000) == string.rep('x', 1023) .. '\\0'"), "true");
    EXPECT_EQ(run("return S(long):getUTF8CString(1024) == string.rep('x', 1023) .. '\\0'"), "true");
    EXPECT_EQ(run("return S(long):getMaximumUTF8CStringSize() > 2000"), "true");
}

TEST_F(JavaScriptCoreApiTest, CreateWithCharactersNeverReadsThroughNil)
{
    long before = ledger().strings.size();
    EXPECT_NE(errorOf("return JSString.createWithCharacters(nil, 3)")
                  .find("JSString.createWithCharacters: no characters to read for a count of 3"),
              std::string::npos);
    EXPECT_EQ(long(ledger().strings.size()), before);  // the engine made no string
    EXPECT_NE(errorOf("return JSString.createWithCharacters('abc', 3)").find("No matching overload"),
              std::string::npos);
}

TEST_F(JavaScriptCoreApiTest, ObjectFunctions)
{
    evaluate("fx.sealed = {}; Object.defineProperty(fx.sealed, 'fixed', { value: 1 });");
    expectResults({
        {"JSObject.hasProperty(ctx, global, S('fx'))", "true"},
        {"JSObject.hasProperty(ctx, fx, S('missing'))", "false"},
        {"JSValue.toNumber(ctx, P('num'))", "42"},
        {"JSValue.getType(ctx, P('missing'))", "0"},
        {"JSValue.isStrictEqual(ctx, JSObject.getPrototype(ctx, O('arr')), P('arrayProto'))", "true"},
        {"(function() local o = O('obj') JSObject.setPrototype(ctx, o, P('arr'))"
         " return JSValue.toNumber(ctx, JSObject.getProperty(ctx, o, S('length'))) end)()",
         "3"},
        {"JSValue.toNumber(ctx, JSObject.getPropertyAtIndex(ctx, O('arr'), 1))", "20"},
        {"JSValue.getType(ctx, JSObject.getPropertyAtIndex(ctx, O('arr'), 7))", "0"},
        {"(function() local a = O('arr') JSObject.setPropertyAtIndex(ctx, a, 4, JSValue.makeNumber(ctx, 5))"
         " return JSValue.toNumber(ctx, JSObject.getProperty(ctx, a, S('length'))) end)()",
         "5"},
        {"JSObject.isFunction(ctx, O('fn'))", "true"},
        {"JSObject.isFunction(ctx, O('obj'))", "false"},
        {"JSObject.isConstructor(ctx, O('cls'))", "true"},
        {"JSObject.isConstructor(ctx, O('arrow'))", "false"},
        {"O('obj'):getPrivate()", "nil"},
        {"global:getPrivate()", "nil"},
        // set, read back, delete
        {"(function() local o = O('obj') JSObject.setProperty(ctx, o, S('b'), JSValue.makeNumber(ctx, 2), 0)"
         " local got = JSValue.toNumber(ctx, JSObject.getProperty(ctx, o, S('b')))"
         " return got .. tostring(JSObject.deleteProperty(ctx, o, S('b'))) .. tostring(JSObject.hasProperty(ctx, o, "
         "S('b'))) end)()",
         "2truefalse"},
        // read-only (2) keeps its first value; not deletable (8) refuses deletion
        {"(function() local o = O('obj') JSObject.setProperty(ctx, o, S('ro'), JSValue.makeNumber(ctx, 1), 2)"
         " JSObject.setProperty(ctx, o, S('ro'), JSValue.makeNumber(ctx, 9), 0)"
         " return JSValue.toNumber(ctx, JSObject.getProperty(ctx, o, S('ro'))) end)()",
         "1"},
        {"JSObject.deleteProperty(ctx, O('sealed'), S('fixed'))", "false"},
        // a throwing getter: the exception is discarded and the null result is nil
        {"P('badGetter')", "nil"},
    });
    EXPECT_EQ(JSValueToNumber(context, evaluate("fx.obj.ro"), nullptr), 1);
}

TEST_F(JavaScriptCoreApiTest, ValueFunctions)
{
    expectResults({
        {"JSValue.getType(ctx, P('und'))", "0"},
        {"JSValue.getType(ctx, JSValue.makeNull(ctx))", "1"},
        {"JSValue.getType(ctx, P('yes'))", "2"},
        {"JSValue.getType(ctx, P('num'))", "3"},
        {"JSValue.getType(ctx, JSValue.makeString(ctx, S('x')))", "4"},
        {"JSValue.getType(ctx, P('obj'))", "5"},
        {"JSValue.getType(ctx, P('sym'))", "6"},
        {"JSValue.getType(ctx, P('big'))", "7"},
        {"JSValue.isUndefined(ctx, JSValue.makeUndefined(ctx))", "true"},
        {"JSValue.isUndefined(ctx, JSValue.makeNull(ctx))", "false"},
        {"JSValue.isNull(ctx, P('nul'))", "true"},
        {"JSValue.isBoolean(ctx, JSValue.makeBoolean(ctx, false))", "true"},
        {"JSValue.isNumber(ctx, P('str'))", "false"},
        {"JSValue.isString(ctx, P('str'))", "true"},
        {"JSValue.isObject(ctx, P('fn'))", "true"},
        {"JSValue.isObject(ctx, P('str'))", "false"},
        {"JSValue.isEqual(ctx, JSValue.makeNumber(ctx, 1), JSValue.makeString(ctx, S('1')))", "true"},
        {"JSValue.isStrictEqual(ctx, JSValue.makeNumber(ctx, 1), JSValue.makeString(ctx, S('1')))", "false"},
        {"JSValue.isStrictEqual(ctx, P('obj'), P('obj'))", "true"},
        {"JSValue.isInstanceOfConstructor(ctx, P('arr'), O('ArrayCtor'))", "true"},
        {"JSValue.isInstanceOfConstructor(ctx, P('obj'), O('ArrayCtor'))", "false"},
        {"JSValue.toBoolean(ctx, JSValue.makeBoolean(ctx, true))", "true"},
        {"JSValue.toBoolean(ctx, P('str'))", "true"},
        {"JSValue.toNumber(ctx, JSValue.makeNumber(ctx, 2.5))", "2.5"},
        {"JSValue.toNumber(ctx, P('str')) ~= JSValue.toNumber(ctx, P('str'))", "true"},  // NaN
        {"JSValue.toStringCopy(ctx, P('num')):getUTF8CString(10) == '42\\0'", "true"},
        {"JSValue.toStringCopy(ctx, JSValue.makeString(ctx, S('h\\195\\169'))):isEqualToUTF8CString('h\\195\\169')",
         "true"},
        {"JSValue.toObject(ctx, JSValue.makeUndefined(ctx))", "nil"},
        {"JSValue.isObject(ctx, P('str'))", "false"},
        {"JSObject.hasProperty(ctx, JSValue.toObject(ctx, P('str')), S('length'))", "true"},
        // a throwing valueOf or toString: the exception is discarded, nothing reaches the script
        {"(function() local n = JSValue.toNumber(ctx, P('thrower')) return n ~= n end)()", "true"},
        {"JSValue.toStringCopy(ctx, P('thrower'))", "nil"},
        {"JSValue.isEqual(ctx, P('thrower'), JSValue.makeNumber(ctx, 1))", "false"},
    });
}

TEST_F(JavaScriptCoreApiTest, CallsThatCannotMatchAreOverloadErrors)
{
    expectErrors({
        {"JSValue.isObject(ctx, fx)", "No matching overload"},  // JSObject for JSValue
        {"JSObject.isFunction(ctx, P('fn'))", "No matching overload"},  // JSValue for JSObject
        {"JSObject.setProperty(ctx, fx, S('a'), fx, 0)", "No matching overload"},
        {"JSValue.isObject(ctx, nil)", "No matching overload"},
        {"JSValue.isObject(ctx)", "No matching overload"},
        {"JSValue.isNumber(P('num'), P('num'))", "No matching overload"},  // no context
        {"JSValue.makeNumber(ctx, '1')", "No matching overload"},
        {"JSValue.makeBoolean(ctx, 1)", "No matching overload"},
        {"S('abc'):getUTF8CString('10')", "No matching overload"},
        {"S('abc'):getCharactersPtr()", "No matching overload"},
        {"JSValue.isObjectOfClass(ctx, P('obj'), nil)", "No matching overload"},
        {"JSValue.isObjectOfClass(ctx, P('obj'), fx)", "No matching overload"},
        {"JSString()", "attempt to call"},  // no constructor
        {"JSValue()", "attempt to call"},
    });
}

TEST_F(JavaScriptCoreApiTest, FunctionsWithoutScriptClassesFailAfterTheEngineRan)
{
    EXPECT_NE(errorOf("return JSObject.copyPropertyNames(ctx, fx)").find("Trying to use unregistered class"),
              std::string::npos);
    {
        std::lock_guard<std::mutex> lock(ledger().mutex);
        ASSERT_FALSE(ledger().arrays.empty());  // the engine made the array ...
        for (auto& array : ledger().arrays)
            EXPECT_EQ(array.second, 0);  // ... and it was released
    }

    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "Private";
    JSClassRef jsClass = JSClassCreate(&definition);
    static int data;
    JSObjectRef withPrivate = JSObjectMake(context, jsClass, &data);
    JSClassRelease(jsClass);
    JSStringRef name = JSStringCreateWithUTF8CString("withPrivate");
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), name, withPrivate, 0, nullptr);
    JSStringRelease(name);
    EXPECT_NE(errorOf("return JSValue.toObject(ctx, JSObject.getProperty(ctx, global, S('withPrivate'))):getPrivate()")
                  .find("Trying to use unregistered class"),
              std::string::npos);
}

// Each JSString script object holds exactly one reference of its own, whatever mix of creation,
// retain, release and copying made it, and gives it up when collected.
TEST_F(JavaScriptCoreApiTest, EveryStringIsReleasedExactlyOnce)
{
    run(R"(
        a = JSString.createWithUTF8CString('kept')
        b = a:retain()
        c = b:retain()
        a:release() b:release()
        d = JSValue.toStringCopy(ctx, JSValue.makeNumber(ctx, 5))
        e = d:retain()
        f = JSString.createWithCharacters(nil, 0)
        v = JSValue.makeString(ctx, a)
    )");
    auto stringOf = [&](const char* name) {
        return luabind::object_cast<JSRetainPtr<JSStringRef>>(luabind::globals(L)[name]).get();
    };
    EXPECT_EQ(stringOf("a"), stringOf("c"));
    EXPECT_EQ(ledger().count(ledger().strings, stringOf("a")), 3);
    EXPECT_EQ(ledger().count(ledger().strings, stringOf("d")), 2);
    EXPECT_EQ(ledger().count(ledger().strings, stringOf("f")), 1);

    run("a, b, d, f = nil, nil, nil, nil");
    collectEverything();
    EXPECT_EQ(ledger().count(ledger().strings, stringOf("c")), 1);
    EXPECT_EQ(run("return c:getUTF8CString(100) .. JSValue.toStringCopy(ctx, v):getUTF8CString(100)"),
              std::string("kept\0kept\0", 10));

    state.reset();  // closing the state releases the rest
    JSGlobalContextRelease(context);
    context = nullptr;
    EXPECT_EQ(ledger().unbalanced(), 0);
}

// Values and objects kept only by a rule survive the engine's collector, whose heap scan cannot
// see into Lua's heap.
TEST_F(JavaScriptCoreApiTest, KeptValuesSurviveGarbageCollection)
{
    evaluate("globalThis.keep = { obj: { n: 7, s: 'seven' }, str: 'q'.repeat(40) + 'end', arr: [1, 2, 3] };");
    run(R"(
        local holder = JSValue.toObject(ctx, JSObject.getProperty(ctx, global, S('keep')))
        saved = {
            obj = JSValue.toObject(ctx, JSObject.getProperty(ctx, holder, S('obj'))),
            str = JSObject.getProperty(ctx, holder, S('str')),
            arr = JSObject.getProperty(ctx, holder, S('arr')),
            made = JSValue.makeString(ctx, S(string.rep('m', 64))),
            wrapper = JSValue.toObject(ctx, JSValue.makeString(ctx, S('wrapped text'))),
        }
    )");
    evaluate("delete globalThis.keep;");
    for (int round = 0; round < 5; ++round) {
        collectEverything();
        evaluate("var junk = []; for (let i = 0; i < 20000; ++i) junk.push({ n: i, s: 'x' + i }); junk = null;");
    }
    collectEverything();
    EXPECT_EQ(run(R"(
        local text = function(v) return JSValue.toStringCopy(ctx, v):getUTF8CString(1024) end
        return JSValue.toNumber(ctx, JSObject.getProperty(ctx, saved.obj, S('n')))
            .. text(JSObject.getProperty(ctx, saved.obj, S('s')))
            .. text(saved.str) .. text(saved.made)
            .. JSValue.toNumber(ctx, JSObject.getPropertyAtIndex(ctx, JSValue.toObject(ctx, saved.arr), 2))
            .. JSString.createWithUTF8CString('wrapped text'):getUTF8CString(100):sub(1, -2)
            .. tostring(JSObject.hasProperty(ctx, saved.wrapper, S('length')))
    )"),
              std::string("7seven\0", 7) + std::string(40, 'q') + std::string("end\0", 4) + std::string(64, 'm') +
                  std::string("\0", 1) + "3wrapped texttrue");
}

// The values' own hold on their context lets the last unprotect run after every context script
// object and the host's own reference are gone, in whatever order the state closes objects.
TEST_F(JavaScriptCoreApiTest, ValuesOutliveTheirContextObject)
{
    JSGlobalContextRelease(context);  // the script objects hold the only references now
    context = nullptr;
    run(R"(
        local g = ctx:getGlobalObject()
        kept = { JSValue.makeString(ctx, S('late')), g, JSValue.toObject(ctx, JSValue.makeString(ctx, S('w'))),
                 JSObject.getProperty(ctx, g, S('fx')) }
        ctx, global, fx = nil, nil, nil
    )");
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    long unprotects = ledger().unprotectCalls;
    state.reset();
    EXPECT_GT(ledger().unprotectCalls, unprotects);
    EXPECT_EQ(ledger().unprotectsOnReleasedContext, 0);
    EXPECT_EQ(ledger().unbalanced(), 0);
}

// A script's own protect and unprotect come in pairs on top of the handles' keep-alive: an
// unprotect without its protect removes nothing.
TEST_F(JavaScriptCoreApiTest, ScriptProtectionsNeverUndoTheKeepAlive)
{
    run("o = O('obj')");
    collectEverything();
    JSValueRef o = luabind::object_cast<WebKit::WKRetainPtr<JSObjectRef>>(luabind::globals(L)["o"]).get();
    long held = ledger().count(ledger().protections, o);
    EXPECT_GE(held, 1);
    run("JSValue.protect(ctx, P('obj')) JSValue.protect(ctx, P('obj'))");
    collectEverything();
    EXPECT_EQ(ledger().count(ledger().protections, o), held + 2);
    run("for i = 1, 5 do JSValue.unprotect(ctx, P('obj')) end");
    collectEverything();
    EXPECT_EQ(ledger().count(ledger().protections, o), held);
}

// One script object per value and class while it lives; it keeps its value alive, the state's
// cache of it does not.
TEST_F(JavaScriptCoreApiTest, ScriptObjectsAreSharedPerValueAndClass)
{
    JSValueRef obj = evaluate("fx.obj");
    EXPECT_EQ(run("p = P('obj') o = O('obj') return tostring(rawequal(p, P('obj'))) .. tostring(rawequal(o, O('obj')))"
                  " .. tostring(rawequal(JSValue.makeNumber(ctx, 3), JSValue.makeNumber(ctx, 3)))"),
              "truetruetrue");
    EXPECT_EQ(run("return JSValue.getType(ctx, p) .. tostring(JSObject.isFunction(ctx, o))"), "5false");
    collectEverything();
    EXPECT_EQ(ledger().count(ledger().protections, obj), 1);  // one keep-alive for every handle

    run("p, o = nil, nil");
    collectEverything();
    EXPECT_EQ(ledger().count(ledger().protections, obj), 0);
    // the collected objects left the cache: a new one is made and works
    EXPECT_EQ(run("return JSValue.toNumber(ctx, JSObject.getProperty(ctx, O('obj'), S('a')))"), "1");
}

TEST_F(JavaScriptCoreApiTest, ValuesInAStateWithoutTheClassesAreRefused)
{
    ExecutionContext bare;
    JSValueRef obj = evaluate("fx.obj");
    try {
        luabind::default_converter<WebKit::WKRetainPtr<JSValueRef>>().apply(
            bare.luaState, WebKit::WKRetainPtr<JSValueRef>(WebKit::JSValueHandleContext(context), obj));
        ADD_FAILURE() << "pushed a value of an unregistered class";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Trying to use unregistered class");
    }
    EXPECT_EQ(ledger().count(ledger().protections, obj), 0);
    EXPECT_EQ(lua_gettop(bare.luaState), 0);
}
