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
// Values are never adopted: the engine hands out no reference for them.
//
// A state pushes one script object per value and class: pushing a value that already has a live
// script object pushes that object again (values are immutable, so nobody can tell), which spares
// a rule reading the same property over and over the making and collecting of a script object
// each time.
#pragma once

#include "RetainPtr.h"

#include <luabind/luabind.hpp>

#include <atomic>
#include <memory>

namespace WebKit {

// One value protected once and its global context retained once, shared by reference count by
// every handle of the value in the process.
class JSValueKeepAlive {
public:
    // The keep-alive of `value` with one more share: the one already held if any, else a new one;
    // nullptr for a value that the collector never frees. Throws std::invalid_argument for a
    // value without a context.
    static JSValueKeepAlive* acquire(JSContextRef context, bool contextIsGlobal, JSValueRef value);

    JSValueRef value() const noexcept { return m_value; }
    // Only for a holder of a share, so the count is never 0 here.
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
        JSValueKeepAlive* fresh = JSValueKeepAlive::acquire(context, m_global, value);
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

// The script-object cache of a state (see above), one per class: kind 0 for values, 1 for objects.
// pushCachedJSValueObject pushes the live script object of `value` and returns true, or pushes
// nothing and returns false; rememberJSValueObject records the object on top of the stack.
bool pushCachedJSValueObject(lua_State* L, int kind, JSValueRef value);
void rememberJSValueObject(lua_State* L, int kind, JSValueRef value);

}  // namespace WebKit

namespace luabind {

namespace tav_detail {

// Script objects for value and object handles: nil for NULL, the cached object when there is one,
// otherwise a new object owning the handle (which fails when the state has no such class).
template <typename Handle, int Kind>
struct JSValueHandleConverter : detail::value_converter {
    using detail::value_converter::apply;

    void apply(lua_State* L, Handle x)
    {
        if (!x) {
            lua_pushnil(L);
            return;
        }
        JSValueRef value = x.get();
        if (WebKit::pushCachedJSValueObject(L, Kind, value))
            return;
        detail::make_instance(L, std::unique_ptr<Handle>(new Handle(std::move(x))));
        WebKit::rememberJSValueObject(L, Kind, value);
    }
};

}  // namespace tav_detail

template <>
struct default_converter<WebKit::WKRetainPtr<JSValueRef>>
    : tav_detail::JSValueHandleConverter<WebKit::WKRetainPtr<JSValueRef>, 0> {};
template <>
struct default_converter<WebKit::WKRetainPtr<JSObjectRef>>
    : tav_detail::JSValueHandleConverter<WebKit::WKRetainPtr<JSObjectRef>, 1> {};

}  // namespace luabind
