// JavaScriptCore strings, contexts, objects and values for rules.
//
// registerJavaScriptCoreApi installs the script classes JSString, JSGlobalContext, JSObject and
// JSValue into a Lua state. Each bound function is one adapter below, named after the engine
// function it calls. Handles are borrowed for the call; result handles are built with the context
// of the call, so every value and object a script holds stays alive (see RetainPtr.h) and every
// string a script holds owns exactly one reference. Exception out-parameters get NULL: a
// JavaScript exception inside a call is discarded and the engine's fallback result is returned.
#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

// The converters of the handle types below, for every unit that pushes them into a state.
#include "webkit-related/WKConversions.h"

struct lua_State;

void registerJavaScriptCoreApi(lua_State* L);

namespace WrappedForLuabind {

typedef JSRetainPtr<JSStringRef> JSStringPtr;
typedef JSRetainPtr<JSGlobalContextRef> JSGlobalContextPtr;
typedef WebKit::WKRetainPtr<JSObjectRef> JSObjectPtr;
typedef WebKit::WKRetainPtr<JSValueRef> JSValuePtr;

// JSString. Sizes and counts cross as unsigned int, which every Lua number converts to without
// undefined behaviour (a negative number wraps to a large one).
JSStringPtr JSStringRetain(const JSStringPtr& string);
// Does nothing: each JSString script object gives up its one reference when it is collected, so
// releasing here as well would free the string under a live script object.
void JSStringRelease(const JSStringPtr& string);
size_t JSStringGetLength(const JSStringPtr& string);
// Takes a handle type that no script class carries: a script cannot call it.
const JSChar* JSStringGetCharactersPtr(const WebKit::WKRetainPtr<JSStringRef>& string);
size_t JSStringGetMaximumUTF8CStringSize(const JSStringPtr& string);
// The text written into a 1024-byte buffer (at most bufferSize bytes of it), its terminating zero
// byte included; "" for a buffer size of 0.
std::string JSStringGetUTF8CString(const JSStringPtr& string, unsigned int bufferSize);
bool JSStringIsEqual(const JSStringPtr& a, const JSStringPtr& b);
bool JSStringIsEqualToUTF8CString(const JSStringPtr& a, const char* b);
// Scripts can pass only nil for the characters: nil with 0 gives the empty string; any other count
// throws std::invalid_argument without calling the engine.
JSStringPtr JSStringCreateWithCharacters(const JSChar* chars, unsigned int numChars);
JSStringPtr JSStringCreateWithUTF8CString(const char* string);

// JSGlobalContext
JSObjectPtr JSContextGetGlobalObject(const JSGlobalContextPtr& ctx);

// JSObject
// NULL (nil) without private data; any other pointer has no script class.
void* JSObjectGetPrivate(const JSObjectPtr& object);
JSValuePtr JSObjectGetPrototype(const JSGlobalContextPtr& ctx, const JSObjectPtr& object);
void JSObjectSetPrototype(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSValuePtr& value);
bool JSObjectHasProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name);
JSValuePtr JSObjectGetProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name);
void JSObjectSetProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name,
                         const JSValuePtr& value, JSPropertyAttributes attributes);
bool JSObjectDeleteProperty(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, const JSStringPtr& name);
JSValuePtr JSObjectGetPropertyAtIndex(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, unsigned index);
void JSObjectSetPropertyAtIndex(const JSGlobalContextPtr& ctx, const JSObjectPtr& object, unsigned index,
                                const JSValuePtr& value);
bool JSObjectIsFunction(const JSGlobalContextPtr& ctx, const JSObjectPtr& object);
bool JSObjectIsConstructor(const JSGlobalContextPtr& ctx, const JSObjectPtr& object);
// The array has no script class: pushing it fails, and the handle releases it.
WebKit::WKRetainPtr<JSPropertyNameArrayRef> JSObjectCopyPropertyNames(const JSGlobalContextPtr& ctx,
                                                                      const JSObjectPtr& object);

// JSValue
JSType JSValueGetType(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsUndefined(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsNull(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsBoolean(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsNumber(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsString(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
bool JSValueIsObject(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
// Takes a handle type that no script class carries: a script cannot call it.
bool JSValueIsObjectOfClass(const JSGlobalContextPtr& ctx, const JSValuePtr& value,
                            const WebKit::WKRetainPtr<JSClassRef>& jsClass);
bool JSValueIsEqual(const JSGlobalContextPtr& ctx, const JSValuePtr& a, const JSValuePtr& b);
bool JSValueIsStrictEqual(const JSGlobalContextPtr& ctx, const JSValuePtr& a, const JSValuePtr& b);
bool JSValueIsInstanceOfConstructor(const JSGlobalContextPtr& ctx, const JSValuePtr& value,
                                    const JSObjectPtr& constructor);
JSValuePtr JSValueMakeUndefined(const JSGlobalContextPtr& ctx);
JSValuePtr JSValueMakeNull(const JSGlobalContextPtr& ctx);
JSValuePtr JSValueMakeBoolean(const JSGlobalContextPtr& ctx, bool boolean);
JSValuePtr JSValueMakeNumber(const JSGlobalContextPtr& ctx, double number);
JSValuePtr JSValueMakeString(const JSGlobalContextPtr& ctx, const JSStringPtr& string);
bool JSValueToBoolean(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
double JSValueToNumber(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
JSStringPtr JSValueToStringCopy(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
JSObjectPtr JSValueToObject(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
// A script's own protections, on top of the handles' keep-alive. unprotect removes only
// protections that scripts added, so no script can unprotect a value under a live handle.
void JSValueProtect(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
void JSValueUnprotect(const JSGlobalContextPtr& ctx, const JSValuePtr& value);

}  // namespace WrappedForLuabind
