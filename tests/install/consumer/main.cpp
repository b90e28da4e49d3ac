// A small host of the installed library: a canonical URL, a digest, and a rule run in a Lua state
// with the standard helper bindings.
#include "commons/Digest.h"
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "commons/StringUtils.h"
#include "libtav/ExecutionContext.h"
#include "libtav/StandardTypes.h"
#include "libtav/webkit-related/RetainPtr.h"
#include "libtav/webkit-related/WKConversions.h"

#include <WebKit2/WKString.h>
#include <luabind/object.hpp>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "consumer: %s failed\n", what);
        ++failures;
    }
}

}  // namespace

int main()
{
    expect(canonicalizeURL("HTTP://Www.Example.COM/a/../b") == "http://www.example.com/b", "canonicalizeURL");
    expect(strtohex(sha256sum("abc")).substr(0, 8) == "ba7816bf", "sha256sum");

    // A string handle crosses into the rule and back as text.
    ExecutionContext context;
    registerStandardTypes(context.luaState);
    const char* rule =
        "return function(s, n) local t = getTimePoint(); return toString(s) .. (n + getDiffTime(t, t)) end";
    expect(luaL_loadstring(context.luaState, rule) == 0, "load");
    context.stackCall(0, 1);
    WebKit::WKRetainPtr<WKStringRef> text = WebKit::adopted(WKStringCreateWithUTF8CString("tav"));
    luabind::object(context.luaState, text).push(context.luaState);
    lua_pushinteger(context.luaState, 42);
    context.stackCall(2, 1);
    expect(_stackGetString(context.luaState) == "tav42", "rule call");
    lua_pop(context.luaState, 1);
    expect(toString(text) == "tav", "toString");

    std::printf("consumer: %s\n", failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
