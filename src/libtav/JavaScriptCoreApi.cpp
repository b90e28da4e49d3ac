#include "JavaScriptCoreApi.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <luabind/luabind.hpp>

#include "ExecutionContext.h"
#include "webkit-related/WKConversions.h"

namespace WrappedForLuabind {

namespace {

// The protections that scripts added with JSValue.protect, per value, process-wide like the
// engine's own protection counts.
std::mutex scriptProtectionsMutex;
std::unordered_map<JSValueRef, unsigned long> scriptProtections;

JSValuePtr valueOf(const JSGlobalContextPtr& ctx, JSValueRef value)
{
    return JSValuePtr(WebKit::JSValueHandleContext(ctx.get()), value);
}

JSObjectPtr objectOf(const JSGlobalContextPtr& ctx, JSObjectRef object)
{
    return JSObjectPtr(WebKit::JSValueHandleContext(ctx.get()), object);
}

}  // namespace

JSStringPtr JSStringRetain(const JSStringPtr& string)
{
    return JSStringPtr::adopt(::JSStringRetain(string.get()));
}

void JSStringRelease(const JSStringPtr&)
{
}

size_t JSStringGetLength(const JSStringPtr& string)
{
    return ::JSStringGetLength(string.get());
}

const JSChar* JSStringGetCharactersPtr(const WebKit::WKRetainPtr<JSStringRef>& string)
{
    return ::JSStringGetCharactersPtr(string.get());
}

size_t JSStringGetMaximumUTF8CStringSize(const JSStringPtr& string)
{
    return ::JSStringGetMaximumUTF8CStringSize(string.get());
}

std::string JSStringGetUTF8CString(const JSStringPtr& string, unsigned int bufferSize)
{
    char buffer[1024];
    size_t written = ::JSStringGetUTF8CString(string.get(), buffer, std::min<size_t>(bufferSize, sizeof buffer));
    return std::string(buffer, std::min(written, sizeof buffer));
}

bool JSStringIsEqual(const JSStringPtr& a, const JSStringPtr& b)
{
    return ::JSStringIsEqual(a.get(), b.get());
}

bool JSStringIsEqualToUTF8CString(const JSStringPtr& a, const char* b)
{
    return ::JSStringIsEqualToUTF8CString(a.get(), b);
}

JSStringPtr JSStringCreateWithCharacters(const JSChar* chars, unsigned int numChars)
{
    if (!chars) {
        if (numChars)
            throw std::invalid_argument("JSString.createWithCharacters: no characters to read for a count of "
                                        + std::to_string(numChars));
        static const JSChar none = 0;
        chars = &none;
    }
    return JSStringPtr::adopt(::JSStringCreateWithCharacters(chars, numChars));
}

JSStringPtr JSStringCreateWithUTF8CString(const char* string)
{
    return JSStringPtr::adopt(::JSStringCreateWithUTF8CString(string));
}

JSObjectPtr JSContextGetGlobalObject(const JSGlobalContextPtr& ctx)
{
    return objectOf(ctx, ::JSContextGetGlobalObject(ctx.get()));
}

void* JSObjectGetPrivate(const JSObjectPtr& object)
{
    return ::JSObjectGetPrivate(object.get());
}

JSValuePtr JSObjectGetPrototype(const JSGlobalContextPtr& ctx, const JSObjectPtr& object)
{
    return valueOf(ctx, ::JSObjectGetPrototype(ctx.get(), object.get()));
}

void JSObjectSetPrototype(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSValuePtr& value)
{
    ::JSObjectSetPrototype(ctx.get(), object.get(), value.get());
}

bool JSObjectHasProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name)
{
    return ::JSObjectHasProperty(ctx.get(), object.get(), name.get());
}

JSValuePtr JSObjectGetProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name)
{
    return valueOf(ctx, ::JSObjectGetProperty(ctx.get(), object.get(), name.get(), nullptr));
}

void JSObjectSetProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name,
                         const JSValuePtr& value, JSPropertyAttributes attributes)
{
    ::JSObjectSetProperty(ctx.get(), object.get(), name.get(), value.get(), attributes, nullptr);
}

bool JSObjectDeleteProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name)
{
    return ::JSObjectDeleteProperty(ctx.get(), object.get(), name.get(), nullptr);
}

JSValuePtr JSObjectGetPropertyAtIndex(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, unsigned index)
{
    return valueOf(ctx, ::JSObjectGetPropertyAtIndex(ctx.get(), object.get(), index, nullptr));
}

void JSObjectSetPropertyAtIndex(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, unsigned index,
                                const JSValuePtr& value)
{
    ::JSObjectSetPropertyAtIndex(ctx.get(), object.get(), index, value.get(), nullptr);
}

bool JSObjectIsFunction(const JSGlobalContextPtr& ctx, const JSObjectPtr& object)
{
    return ::JSObjectIsFunction(ctx.get(), object.get());
}

bool JSObjectIsConstructor(const JSGlobalContextPtr& ctx, const JSObjectPtr& object)
{
    return ::JSObjectIsConstructor(ctx.get(), object.get());
}

WebKit::WKRetainPtr<JSPropertyNameArrayRef> JSObjectCopyPropertyNames(const JSGlobalContextPtr& ctx,
                                                                      const JSObjectPtr& object)
{
    return WebKit::WKRetainPtr<JSPropertyNameArrayRef>::adopt(::JSObjectCopyPropertyNames(ctx.get(), object.get()));
}

JSType JSValueGetType(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueGetType(ctx.get(), value.get());
}

bool JSValueIsUndefined(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsUndefined(ctx.get(), value.get());
}

bool JSValueIsNull(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsNull(ctx.get(), value.get());
}

bool JSValueIsBoolean(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsBoolean(ctx.get(), value.get());
}

bool JSValueIsNumber(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsNumber(ctx.get(), value.get());
}

bool JSValueIsString(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsString(ctx.get(), value.get());
}

bool JSValueIsObject(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueIsObject(ctx.get(), value.get());
}

bool JSValueIsObjectOfClass(const JSGlobalContextPtr& ctx, const JSValuePtr& value,
                            const WebKit::WKRetainPtr<JSClassRef>& jsClass)
{
    return ::JSValueIsObjectOfClass(ctx.get(), value.get(), jsClass.get());
}

bool JSValueIsEqual(const JSGlobalContextPtr& ctx, const JSValuePtr& a, const JSValuePtr& b)
{
    return ::JSValueIsEqual(ctx.get(), a.get(), b.get(), nullptr);
}

bool JSValueIsStrictEqual(const JSGlobalContextPtr& ctx, const JSValuePtr& a, const JSValuePtr& b)
{
    return ::JSValueIsStrictEqual(ctx.get(), a.get(), b.get());
}

bool JSValueIsInstanceOfConstructor(const JSGlobalContextPtr& ctx, const JSValuePtr& value,
                                    const JSObjectPtr& constructor)
{
    return ::JSValueIsInstanceOfConstructor(ctx.get(), value.get(), constructor.get(), nullptr);
}

JSValuePtr JSValueMakeUndefined(const JSGlobalContextPtr& ctx)
{
    return valueOf(ctx, ::JSValueMakeUndefined(ctx.get()));
}

JSValuePtr JSValueMakeNull(const JSGlobalContextPtr& ctx)
{
    return valueOf(ctx, ::JSValueMakeNull(ctx.get()));
}

JSValuePtr JSValueMakeBoolean(const JSGlobalContextPtr& ctx, bool boolean)
{
    return valueOf(ctx, ::JSValueMakeBoolean(ctx.get(), boolean));
}

JSValuePtr JSValueMakeNumber(const JSGlobalContextPtr& ctx, double number)
{
    return valueOf(ctx, ::JSValueMakeNumber(ctx.get(), number));
}

JSValuePtr JSValueMakeString(const JSGlobalContextPtr& ctx, const JSStringPtr& string)
{
    return valueOf(ctx, ::JSValueMakeString(ctx.get(), string.get()));
}

bool JSValueToBoolean(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueToBoolean(ctx.get(), value.get());
}

double JSValueToNumber(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return ::JSValueToNumber(ctx.get(), value.get(), nullptr);
}

JSStringPtr JSValueToStringCopy(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return JSStringPtr::adopt(::JSValueToStringCopy(ctx.get(), value.get(), nullptr));
}

JSObjectPtr JSValueToObject(const JSGlobalContextPtr& ctx, const JSValuePtr& value)
{
    return objectOf(ctx, ::JSValueToObject(ctx.get(), value.get(), nullptr));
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

void registerJavaScriptCoreApi(lua_State* L)
{
    using luabind::class_;
    using luabind::def;
    using namespace WrappedForLuabind;

    luabind::module(L)[
        class_<JSStringPtr>("JSString")
            .def("retain", &WrappedForLuabind::JSStringRetain)
            .def("release", &WrappedForLuabind::JSStringRelease)
            .def("getLength", &WrappedForLuabind::JSStringGetLength)
            .def("getCharactersPtr", &WrappedForLuabind::JSStringGetCharactersPtr)
            .def("getMaximumUTF8CStringSize", &WrappedForLuabind::JSStringGetMaximumUTF8CStringSize)
            .def("getUTF8CString", &WrappedForLuabind::JSStringGetUTF8CString)
            .def("isEqual", &WrappedForLuabind::JSStringIsEqual)
            .def("isEqualToUTF8CString", &WrappedForLuabind::JSStringIsEqualToUTF8CString)
            .scope[
                def("createWithCharacters", &WrappedForLuabind::JSStringCreateWithCharacters),
                def("createWithUTF8CString", &WrappedForLuabind::JSStringCreateWithUTF8CString)
            ],
        class_<JSGlobalContextPtr>("JSGlobalContext")
            .def("getGlobalObject", &WrappedForLuabind::JSContextGetGlobalObject),
        class_<JSObjectPtr>("JSObject")
            .def("getPrivate", &WrappedForLuabind::JSObjectGetPrivate)
            .scope[
                def("getPrototype", &WrappedForLuabind::JSObjectGetPrototype),
                def("setPrototype", &WrappedForLuabind::JSObjectSetPrototype),
                def("hasProperty", &WrappedForLuabind::JSObjectHasProperty),
                def("getProperty", &WrappedForLuabind::JSObjectGetProperty),
                def("setProperty", &WrappedForLuabind::JSObjectSetProperty),
                def("deleteProperty", &WrappedForLuabind::JSObjectDeleteProperty),
                def("getPropertyAtIndex", &WrappedForLuabind::JSObjectGetPropertyAtIndex),
                def("setPropertyAtIndex", &WrappedForLuabind::JSObjectSetPropertyAtIndex),
                def("isFunction", &WrappedForLuabind::JSObjectIsFunction),
                def("isConstructor", &WrappedForLuabind::JSObjectIsConstructor),
                def("copyPropertyNames", &WrappedForLuabind::JSObjectCopyPropertyNames)
            ],
        class_<JSValuePtr>("JSValue")
            .scope[
                def("getType", &WrappedForLuabind::JSValueGetType),
                def("isUndefined", &WrappedForLuabind::JSValueIsUndefined),
                def("isNull", &WrappedForLuabind::JSValueIsNull),
                def("isBoolean", &WrappedForLuabind::JSValueIsBoolean),
                def("isNumber", &WrappedForLuabind::JSValueIsNumber),
                def("isString", &WrappedForLuabind::JSValueIsString),
                def("isObject", &WrappedForLuabind::JSValueIsObject),
                def("isObjectOfClass", &WrappedForLuabind::JSValueIsObjectOfClass),
                def("isEqual", &WrappedForLuabind::JSValueIsEqual),
                def("isStrictEqual", &WrappedForLuabind::JSValueIsStrictEqual),
                def("isInstanceOfConstructor", &WrappedForLuabind::JSValueIsInstanceOfConstructor),
                def("makeUndefined", &WrappedForLuabind::JSValueMakeUndefined),
                def("makeNull", &WrappedForLuabind::JSValueMakeNull),
                def("makeBoolean", &WrappedForLuabind::JSValueMakeBoolean),
                def("makeNumber", &WrappedForLuabind::JSValueMakeNumber),
                def("makeString", &WrappedForLuabind::JSValueMakeString),
                def("toBoolean", &WrappedForLuabind::JSValueToBoolean),
                def("toNumber", &WrappedForLuabind::JSValueToNumber),
                def("toStringCopy", &WrappedForLuabind::JSValueToStringCopy),
                def("toObject", &WrappedForLuabind::JSValueToObject),
                def("protect", &WrappedForLuabind::JSValueProtect),
                def("unprotect", &WrappedForLuabind::JSValueUnprotect)
            ]
    ];
}
