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
// JavaScriptCore types, which WebKit2's counting does not know, have their traits in JSHandles.h.
// Context is what a handle carries beside its pointer (a class; empty for WebKit2 objects).
template <typename T>
struct WKRetainTraits {
    struct Context {};
    static void retain(T p, const Context&) { WKRetain(p); }
    static void release(T p, const Context&) { WKRelease(p); }
};

template <typename T>
class WKRetainPtr : private WKRetainTraits<T>::Context {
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
    ~WKRetainPtr() { if (m_ptr) Traits::release(m_ptr, context()); }
    WKRetainPtr& operator=(WKRetainPtr other) noexcept { swap(other); return *this; }

    T get() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    const Context& context() const noexcept { return *this; }
    // Hands the reference to the caller; the handle is left empty.
    T leak() noexcept { T p = m_ptr; m_ptr = nullptr; return p; }
    void swap(WKRetainPtr& other) noexcept
    {
        std::swap(static_cast<Context&>(*this), static_cast<Context&>(other));
        std::swap(m_ptr, other.m_ptr);
    }

private:
    WKRetainPtr(AdoptTag, const Context& context, T p) noexcept : Context(context), m_ptr(p) {}
    void retainIfSet() { if (m_ptr) Traits::retain(m_ptr, context()); }

    T m_ptr;
};

template <typename T> WKRetainPtr<T> adopted(T p) { return WKRetainPtr<T>::adopt(p); }
template <typename T> WKRetainPtr<T> retained(T p) { return WKRetainPtr<T>(p); }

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

template <typename T>
class JSRetainPtr {
    typedef JSRetainTraits<T> Traits;
    struct AdoptTag {};

public:
    typedef T PtrType;

    JSRetainPtr() noexcept : m_ptr(nullptr) {}
    explicit JSRetainPtr(T p) : m_ptr(p) { if (m_ptr) Traits::retain(m_ptr); }
    static JSRetainPtr adopt(T p) noexcept { return JSRetainPtr(AdoptTag(), p); }

    JSRetainPtr(const JSRetainPtr& other) : m_ptr(other.m_ptr) { if (m_ptr) Traits::retain(m_ptr); }
    JSRetainPtr(JSRetainPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    ~JSRetainPtr() { if (m_ptr) Traits::release(m_ptr); }
    JSRetainPtr& operator=(JSRetainPtr other) noexcept { std::swap(m_ptr, other.m_ptr); return *this; }

    T get() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    T leak() noexcept { T p = m_ptr; m_ptr = nullptr; return p; }

private:
    JSRetainPtr(AdoptTag, T p) noexcept : m_ptr(p) {}

    T m_ptr;
};

#include "JSHandles.h"
