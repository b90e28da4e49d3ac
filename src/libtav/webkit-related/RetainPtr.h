// Retaining handles over WebKit2 and JavaScriptCore objects.
//
// A handle owns one reference to its object and drops it when destroyed. Build it by adoption from
// the result of a Copy or Create function (which already hands its caller a reference) and by
// retaining from any other pointer. The handle types are also the keys of the script classes: a
// host pushes a page, a frame or a request into a Lua state as a value of these types (include
// WKConversions.h for the converters), so their template arguments are part of the interface.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBase.h>

#include <utility>

namespace WebKit {

// How WKRetainPtr<T> counts references. WebKit2 objects use WKRetain/WKRelease; the
// JavaScriptCore types, which WebKit2's counting does not know, have their traits at the end.
// Context is what a handle carries beside its pointer (a class; empty for WebKit2 objects).
template <typename T> struct WKRetainTraits {
    struct Context {};
    static void retain(T p, const Context&) { WKRetain(p); }
    static void release(T p, const Context&) { WKRelease(p); }
};

template <typename T> class WKRetainPtr : private WKRetainTraits<T>::Context {
    typedef WKRetainTraits<T> Traits;
    struct AdoptTag {};

public:
    typedef T PtrType;
    typedef typename Traits::Context Context;

    WKRetainPtr() noexcept : m_ptr(nullptr) {}
    // Retains p (unless NULL): for pointers the caller does not own.
    explicit WKRetainPtr(T p) : m_ptr(p) { retainIfSet(); }
    WKRetainPtr(const Context& context, T p) : Context(context), m_ptr(p) { retainIfSet(); }
    // Takes over the caller's reference: for Copy and Create results.
    static WKRetainPtr adopt(T p) noexcept { return WKRetainPtr(AdoptTag(), Context(), p); }
    static WKRetainPtr adopt(const Context& context, T p) noexcept { return WKRetainPtr(AdoptTag(), context, p); }

    WKRetainPtr(const WKRetainPtr& other) : Context(other), m_ptr(other.m_ptr) { retainIfSet(); }
    WKRetainPtr(WKRetainPtr&& other) noexcept : Context(std::move(other)), m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~WKRetainPtr()
    {
        if (m_ptr)
            Traits::release(m_ptr, context());
    }
    WKRetainPtr& operator=(WKRetainPtr other) noexcept
    {
        swap(other);
        return *this;
    }

    T get() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    const Context& context() const noexcept { return *this; }
    // Hands the reference to the caller; the handle is left empty.
    T leak() noexcept
    {
        T p = m_ptr;
        m_ptr = nullptr;
        return p;
    }
    void swap(WKRetainPtr& other) noexcept
    {
        std::swap(static_cast<Context&>(*this), static_cast<Context&>(other));
        std::swap(m_ptr, other.m_ptr);
    }

private:
    WKRetainPtr(AdoptTag, const Context& context, T p) noexcept : Context(context), m_ptr(p) {}
    void retainIfSet()
    {
        if (m_ptr)
            Traits::retain(m_ptr, context());
    }

    T m_ptr;
};

template <typename T> WKRetainPtr<T> adopted(T p)
{
    return WKRetainPtr<T>::adopt(p);
}
template <typename T> WKRetainPtr<T> retained(T p)
{
    return WKRetainPtr<T>(p);
}

}  // namespace WebKit

// JavaScriptCore's own counting, for the two types that have one.
template <typename T> struct JSRetainTraits;
template <> struct JSRetainTraits<JSGlobalContextRef> {
    static void retain(JSGlobalContextRef p) { JSGlobalContextRetain(p); }
    static void release(JSGlobalContextRef p) { JSGlobalContextRelease(p); }
};
template <> struct JSRetainTraits<JSStringRef> {
    static void retain(JSStringRef p) { JSStringRetain(p); }
    static void release(JSStringRef p) { JSStringRelease(p); }
};

template <typename T> class JSRetainPtr {
    typedef JSRetainTraits<T> Traits;
    struct AdoptTag {};

public:
    typedef T PtrType;

    JSRetainPtr() noexcept : m_ptr(nullptr) {}
    explicit JSRetainPtr(T p) : m_ptr(p)
    {
        if (m_ptr)
            Traits::retain(m_ptr);
    }
    static JSRetainPtr adopt(T p) noexcept { return JSRetainPtr(AdoptTag(), p); }

    JSRetainPtr(const JSRetainPtr& other) : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            Traits::retain(m_ptr);
    }
    JSRetainPtr(JSRetainPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~JSRetainPtr()
    {
        if (m_ptr)
            Traits::release(m_ptr);
    }
    JSRetainPtr& operator=(JSRetainPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    T get() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    T leak() noexcept
    {
        T p = m_ptr;
        m_ptr = nullptr;
        return p;
    }

private:
    JSRetainPtr(AdoptTag, T p) noexcept : m_ptr(p) {}

    T m_ptr;
};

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
// retained, both given up when the last handle of the value goes. Retaining the context is what
// lets the final JSValueUnprotect run whatever order a closing Lua state destroys its objects in.
// All handles of one value share one keep-alive, so copying a handle, or making another handle of
// a value already held, costs no call into the engine (whose calls each take its lock). Numbers,
// booleans, undefined and null are no heap cells on 64-bit builds and need no keep-alive at all.
// Values are never adopted: the engine hands out no reference for them. The keep-alives are the
// library's own business (JSHandles.cpp).

namespace WebKit {

class JSValueKeepAlive;

// What a value or object handle carries beside its pointer: the context the value belongs to and
// a share of the value's keep-alive. Copying it shares the keep-alive; destroying it gives up its
// share.
class JSValueHandleContext {
public:
    JSValueHandleContext(JSContextRef context = nullptr) noexcept : context(context) {}
    // A global context is known to be its own global context, which saves asking the engine.
    JSValueHandleContext(JSGlobalContextRef context) noexcept : context(context), m_global(true) {}
    JSValueHandleContext(const JSValueHandleContext& other) noexcept
        : context(other.context), m_global(other.m_global), m_keepAlive(other.m_keepAlive)
    {
        if (m_keepAlive)
            share(m_keepAlive);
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
            unshare(m_keepAlive);
    }

    // Makes sure this context holds a share of the keep-alive of `value`: kept when it already
    // does (a copied handle), made anew otherwise. Throws std::invalid_argument when there is no
    // context.
    void keepAlive(JSValueRef value) const;

    JSContextRef context;

private:
    static void share(JSValueKeepAlive* keepAlive) noexcept;
    static void unshare(JSValueKeepAlive* keepAlive) noexcept;

    bool m_global = false;
    // Set by the handle that holds this context (the handle is the one owner of its context).
    mutable JSValueKeepAlive* m_keepAlive = nullptr;
};

// The share of the keep-alive lives in the handle's context, which the handle destroys with
// itself; release has nothing left to do.
template <typename T> struct JSValueHandleTraits {
    typedef JSValueHandleContext Context;
    static void retain(T p, const Context& context) { context.keepAlive(p); }
    static void release(T, const Context&) {}
};

struct JSNoContext {};

template <typename T, void (*Retain)(T), void (*Release)(T)> struct JSCountedTraits {
    typedef JSNoContext Context;
    static void retain(T p, const Context&) { Retain(p); }
    static void release(T p, const Context&) { Release(p); }
};

inline void retainJSString(JSStringRef p)
{
    JSStringRetain(p);
}
inline void retainJSPropertyNameArray(JSPropertyNameArrayRef p)
{
    JSPropertyNameArrayRetain(p);
}
inline void retainJSClass(JSClassRef p)
{
    JSClassRetain(p);
}

template <> struct WKRetainTraits<JSValueRef> : JSValueHandleTraits<JSValueRef> {
};
template <> struct WKRetainTraits<JSObjectRef> : JSValueHandleTraits<JSObjectRef> {
};
template <> struct WKRetainTraits<JSStringRef> : JSCountedTraits<JSStringRef, retainJSString, JSStringRelease> {
};
template <>
struct WKRetainTraits<JSPropertyNameArrayRef>
    : JSCountedTraits<JSPropertyNameArrayRef, retainJSPropertyNameArray, JSPropertyNameArrayRelease> {
};
template <> struct WKRetainTraits<JSClassRef> : JSCountedTraits<JSClassRef, retainJSClass, JSClassRelease> {
};

}  // namespace WebKit
