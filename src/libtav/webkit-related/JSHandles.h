// WKRetainPtr over JavaScriptCore types.
//
// Values, objects, strings and property-name arrays are script-class keys and parameter types of
// the WebKit2 bindings, but they are no WebKit2 objects: WKRetain and WKRelease never see them.
// Strings, property-name arrays and classes use JavaScriptCore's own counting.
//
// Values and objects live in the engine's collected heap, and the collector cannot see a handle
// kept in Lua's heap. So a value handle carries the context the value was made in (build it as
// WKRetainPtr<JSValueRef>(JSValueHandleContext(ctx), value)) and, while it holds a value, a share
// of that value's keep-alive: the value protected once with JSValueProtect and its global context
// retained, both given up when the last handle sharing them goes. Retaining the context is what
// lets the final JSValueUnprotect run whatever order a closing Lua state destroys its objects in.
// Copies share the keep-alive, so copying a handle costs no call into the engine. Numbers,
// booleans, undefined and null are no heap cells on 64-bit builds and need no keep-alive at all.
// Values are never adopted: the engine hands out no reference for them.
#pragma once

#include "RetainPtr.h"

#include <atomic>

namespace WebKit {

// One value protected once and its global context retained once, shared by reference count.
class JSValueKeepAlive {
public:
    // nullptr for a value that the collector never frees. Throws std::invalid_argument for a value
    // without a context.
    static JSValueKeepAlive* create(JSContextRef context, bool contextIsGlobal, JSValueRef value);

    JSValueRef value() const noexcept { return m_value; }
    void ref() noexcept { m_count.fetch_add(1, std::memory_order_relaxed); }
    void deref() noexcept
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }

private:
    JSValueKeepAlive(JSGlobalContextRef context, JSValueRef value) noexcept;
    void destroy() noexcept;

    JSGlobalContextRef m_context;
    JSValueRef m_value;
    std::atomic<unsigned> m_count;
};

// What a value or object handle carries beside its pointer: the context the value belongs to and
// the shared keep-alive. Copying it shares the keep-alive; destroying it gives up its share.
class JSValueHandleContext {
public:
    JSValueHandleContext(JSContextRef context = nullptr) noexcept : context(context) {}
    // A global context is known to be its own global context, which saves asking the engine.
    JSValueHandleContext(JSGlobalContextRef context) noexcept : context(context), m_global(true) {}
    JSValueHandleContext(const JSValueHandleContext& other) noexcept
        : context(other.context), m_global(other.m_global), m_keepAlive(other.m_keepAlive)
    {
        if (m_keepAlive)
            m_keepAlive->ref();
    }
    JSValueHandleContext(JSValueHandleContext&& other) noexcept
        : context(other.context), m_global(other.m_global), m_keepAlive(other.m_keepAlive)
    {
        other.m_keepAlive = nullptr;
    }
    JSValueHandleContext& operator=(JSValueHandleContext other) noexcept
    {
        std::swap(context, other.context);
        std::swap(m_global, other.m_global);
        std::swap(m_keepAlive, other.m_keepAlive);
        return *this;
    }
    ~JSValueHandleContext()
    {
        if (m_keepAlive)
            m_keepAlive->deref();
    }

    // Makes sure this context holds a share of the keep-alive of `value`: kept when it already
    // does (a copied handle), made anew otherwise.
    void keepAlive(JSValueRef value) const
    {
        if (m_keepAlive && m_keepAlive->value() == value)
            return;
        JSValueKeepAlive* fresh = JSValueKeepAlive::create(context, m_global, value);
        if (m_keepAlive)
            m_keepAlive->deref();
        m_keepAlive = fresh;
    }

    JSContextRef context;

private:
    bool m_global = false;
    // Set by the handle that holds this context (the handle is the one owner of its context).
    mutable JSValueKeepAlive* m_keepAlive = nullptr;
};

// The share of the keep-alive lives in the handle's context, which the handle destroys with
// itself; release has nothing left to do.
template <typename T>
struct JSValueHandleTraits {
    typedef JSValueHandleContext Context;
    static void retain(T p, const Context& context) { context.keepAlive(p); }
    static void release(T, const Context&) {}
};

struct JSNoContext {};

template <typename T, void (*Retain)(T), void (*Release)(T)>
struct JSCountedTraits {
    typedef JSNoContext Context;
    static void retain(T p, const Context&) { Retain(p); }
    static void release(T p, const Context&) { Release(p); }
};

inline void retainJSString(JSStringRef p) { JSStringRetain(p); }
inline void retainJSPropertyNameArray(JSPropertyNameArrayRef p) { JSPropertyNameArrayRetain(p); }
inline void retainJSClass(JSClassRef p) { JSClassRetain(p); }

template <> struct WKRetainTraits<JSValueRef> : JSValueHandleTraits<JSValueRef> {};
template <> struct WKRetainTraits<JSObjectRef> : JSValueHandleTraits<JSObjectRef> {};
template <> struct WKRetainTraits<JSStringRef>
    : JSCountedTraits<JSStringRef, retainJSString, JSStringRelease> {};
template <> struct WKRetainTraits<JSPropertyNameArrayRef>
    : JSCountedTraits<JSPropertyNameArrayRef, retainJSPropertyNameArray, JSPropertyNameArrayRelease> {};
template <> struct WKRetainTraits<JSClassRef>
    : JSCountedTraits<JSClassRef, retainJSClass, JSClassRelease> {};

}  // namespace WebKit
