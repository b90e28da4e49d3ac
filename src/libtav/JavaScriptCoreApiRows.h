// The row lists of JavaScriptCoreApi and the adapters they declare: internal to the library (the
// adapter macros are not installed); the bindings, their tests and benchmarks include it.
//
// JavaScriptCore strings, contexts, objects and values for rules.
//
// registerJavaScriptCoreApi installs the script classes JSString, JSGlobalContext, JSObject and
// JSValue into a Lua state, one per table below. Each row is one adapter in WrappedForLuabind named
// after the engine function it calls (WrappedForLuabind::JSValueToNumber) and one script function,
// named after the function without its prefix, first letter lower-cased (toNumber of JSValue):
// M rows are methods (obj:name()), C rows class functions (Class.name()), WM and WC rows methods
// and class functions whose adapter is written out below (the row lists and the engine's adapter
// shape are described in webkit-related/WKAdapters.h). Handles are borrowed for the call; result
// handles are built with the context of the call, so every value and object a script holds stays
// alive (see RetainPtr.h) and every string a script holds owns exactly one reference. Exception
// out-parameters get NULL: a JavaScript exception inside a call is discarded and the engine's
// fallback result is returned.
//
// Rows that no script can use as registered: getPrivate gives nil without private data, and any
// other pointer has no script class; copyPropertyNames makes an array that has no script class,
// so pushing it fails and the handle releases it; isObjectOfClass and getCharactersPtr take handle
// types that no script class carries, so a script cannot call them.
#pragma once

#include "libtav/JavaScriptCoreApi.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

// The adapters' shape, and the converters of the handle types below for every unit that pushes them.
#include "libtav/webkit-related/WKAdapters.h"

#define TAV_JS_STRING(M, C, WM, WC) \
    M(JSString, Retain) \
    WM(JSString, Release) \
    M(JSString, GetLength) \
    WM(JSString, GetCharactersPtr) \
    M(JSString, GetMaximumUTF8CStringSize) \
    WM(JSString, GetUTF8CString) \
    M(JSString, IsEqual) \
    M(JSString, IsEqualToUTF8CString) \
    WC(JSString, CreateWithCharacters) \
    C(JSString, CreateWithUTF8CString)

#define TAV_JS_GLOBAL_CONTEXT(M, C, WM, WC) M(JSContext, GetGlobalObject)

#define TAV_JS_OBJECT(M, C, WM, WC) \
    M(JSObject, GetPrivate) \
    C(JSObject, GetPrototype) \
    C(JSObject, SetPrototype) \
    C(JSObject, HasProperty) \
    C(JSObject, GetProperty) \
    C(JSObject, SetProperty) \
    C(JSObject, DeleteProperty) \
    C(JSObject, GetPropertyAtIndex) \
    C(JSObject, SetPropertyAtIndex) \
    C(JSObject, IsFunction) \
    C(JSObject, IsConstructor) \
    C(JSObject, CopyPropertyNames)

#define TAV_JS_VALUE(M, C, WM, WC) \
    C(JSValue, GetType) \
    C(JSValue, IsUndefined) \
    C(JSValue, IsNull) \
    C(JSValue, IsBoolean) \
    C(JSValue, IsNumber) \
    C(JSValue, IsString) \
    C(JSValue, IsObject) \
    C(JSValue, IsObjectOfClass) \
    C(JSValue, IsEqual) \
    C(JSValue, IsStrictEqual) \
    C(JSValue, IsInstanceOfConstructor) \
    C(JSValue, MakeUndefined) \
    C(JSValue, MakeNull) \
    C(JSValue, MakeBoolean) \
    C(JSValue, MakeNumber) \
    C(JSValue, MakeString) \
    C(JSValue, ToBoolean) \
    C(JSValue, ToNumber) \
    C(JSValue, ToStringCopy) \
    C(JSValue, ToObject) \
    WC(JSValue, Protect) \
    WC(JSValue, Unprotect)

// X(Class, Handle, TABLE) for the four classes, in the order they are registered.
#define TAV_JS_CLASSES(X) \
    X(JSString, JSRetainPtr<JSStringRef>, TAV_JS_STRING) \
    X(JSGlobalContext, JSRetainPtr<JSGlobalContextRef>, TAV_JS_GLOBAL_CONTEXT) \
    X(JSObject, WebKit::WKRetainPtr<JSObjectRef>, TAV_JS_OBJECT) \
    X(JSValue, WebKit::WKRetainPtr<JSValueRef>, TAV_JS_VALUE)

namespace WrappedForLuabind {

typedef JSRetainPtr<JSStringRef> JSStringPtr;
typedef JSRetainPtr<JSGlobalContextRef> JSGlobalContextPtr;
typedef WebKit::WKRetainPtr<JSObjectRef> JSObjectPtr;
typedef WebKit::WKRetainPtr<JSValueRef> JSValuePtr;

TAV_JS_CLASSES(TAV_JS_CLASS_ADAPTERS)

// JSString. Sizes and counts cross as unsigned int, which every Lua number converts to without
// undefined behaviour (a negative number wraps to a large one).
// Does nothing: each JSString script object gives up its one reference when it is collected, so
// releasing here as well would free the string under a live script object.
void JSStringRelease(const JSStringPtr& string);
// Takes a handle type that no script class carries: a script cannot call it.
const JSChar* JSStringGetCharactersPtr(const WebKit::WKRetainPtr<JSStringRef>& string);
// The text written into a 1024-byte buffer (at most bufferSize bytes of it), its terminating zero
// byte included; "" for a buffer size of 0.
std::string JSStringGetUTF8CString(const JSStringPtr& string, unsigned int bufferSize);
// Scripts can pass only nil for the characters: nil with 0 gives the empty string; any other count
// throws std::invalid_argument without calling the engine.
JSStringPtr JSStringCreateWithCharacters(const JSChar* chars, unsigned int numChars);

// JSValue. A script's own protections, on top of the handles' keep-alive. unprotect removes only
// protections that scripts added, so no script can unprotect a value under a live handle.
void JSValueProtect(const JSGlobalContextPtr& ctx, const JSValuePtr& value);
void JSValueUnprotect(const JSGlobalContextPtr& ctx, const JSValuePtr& value);

}  // namespace WrappedForLuabind
