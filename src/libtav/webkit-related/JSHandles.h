// WKRetainPtr over JavaScriptCore types.
//
// Values, objects, strings and property-name arrays are script-class keys and parameter types of
// the WebKit2 bindings, but they are no WebKit2 objects: WKRetain and WKRelease must never see them.
// A value or object handle carries the context it was made in, so that JavaScriptCore's own means
// can keep the value alive while a handle holds it (retain and release receive that context).
#pragma once

#include "RetainPtr.h"

namespace WebKit {

struct JSValueHandleContext {
    JSContextRef context = nullptr;
};

struct JSNoContext {};

template <typename T, typename C>
struct JSHandleTraits {
    typedef C Context;
    static void retain(T, const Context&) {}
    static void release(T, const Context&) {}
};

template <> struct WKRetainTraits<JSValueRef> : JSHandleTraits<JSValueRef, JSValueHandleContext> {};
template <> struct WKRetainTraits<JSObjectRef> : JSHandleTraits<JSObjectRef, JSValueHandleContext> {};
template <> struct WKRetainTraits<JSStringRef> : JSHandleTraits<JSStringRef, JSNoContext> {};
template <> struct WKRetainTraits<JSPropertyNameArrayRef> : JSHandleTraits<JSPropertyNameArrayRef, JSNoContext> {};

}  // namespace WebKit
