#include "libtav/JavaScriptCoreApiRows.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <luabind/luabind.hpp>

#include "libtav/webkit-related/RowRegistration.h"

namespace WrappedForLuabind {

namespace {

// The protections that scripts added with JSValue.protect, per value, process-wide like the
// engine's own protection counts.
std::mutex scriptProtectionsMutex;
std::unordered_map<JSValueRef, unsigned long> scriptProtections;

}  // namespace

void JSStringRelease(const JSStringPtr&) {}

const JSChar* JSStringGetCharactersPtr(const WebKit::WKRetainPtr<JSStringRef>& string)
{
    return ::JSStringGetCharactersPtr(string.get());
}

std::string JSStringGetUTF8CString(const JSStringPtr& string, unsigned int bufferSize)
{
    char buffer[1024];
    size_t written = ::JSStringGetUTF8CString(string.get(), buffer, std::min<size_t>(bufferSize, sizeof buffer));
    return std::string(buffer, std::min(written, sizeof buffer));
}

JSStringPtr JSStringCreateWithCharacters(const JSChar* chars, unsigned int numChars)
{
    if (!chars) {
        if (numChars)
            throw std::invalid_argument("JSString.createWithCharacters: no characters to read for a count of " +
                                        std::to_string(numChars));
        static const JSChar none = 0;
        chars = &none;
    }
    return JSStringPtr::adopt(::JSStringCreateWithCharacters(chars, numChars));
}

void JSValueProtect(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    std::lock_guard<std::mutex> lock(scriptProtectionsMutex);
    ::JSValueProtect(ctx.get(), value.get());
    ++scriptProtections[value.get()];
}

void JSValueUnprotect(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    std::lock_guard<std::mutex> lock(scriptProtectionsMutex);
    auto found = scriptProtections.find(value.get());
    if (found == scriptProtections.end())
        return;
    ::JSValueUnprotect(ctx.get(), value.get());
    if (--found->second == 0)
        scriptProtections.erase(found);
}

}  // namespace WrappedForLuabind

static_assert(TAV_ROW_COUNT(TAV_JS_CLASSES) == 45, "one row per JavaScriptCore function");

void registerJavaScriptCoreApi(lua_State* L)
{
    TAV_ROW_REGISTER(L, TAV_JS_CLASSES);
}
