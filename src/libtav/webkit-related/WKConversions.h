// WebKit2 strings, URLs and arrays to and from C++ strings, and the converters that carry handles
// across the script boundary.
//
// String and URL handles cross as plain Lua strings: a Lua string argument becomes a new WebKit2
// string or URL (made from its zero-terminated text, so it ends at a first zero byte), a result
// becomes the Lua string of its UTF-8 bytes. Every other handle crosses as a script object of the
// class registered on its type, and a NULL handle as nil. Every unit that converts handles, the
// host's included, must include this header so that all see the same converters.
#pragma once

#include "libtav/webkit-related/RetainPtr.h"

#include <WebKit2/WKShared.h>

#include <luabind/luabind.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

// The UTF-8 bytes of s, which must hold a string.
std::string toString(WebKit::WKRetainPtr<WKStringRef> s);
// The text of url, which must not be NULL; leaves every reference count as it was.
std::string toString(WKURLRef url);
// New objects with one reference for the caller, from the text of s up to its first zero byte.
WKStringRef WKStringCreateFromUTF8CPPString(std::string const& s);
WKURLRef WKURLCreateFromUTF8CPPString(std::string const& s);
// Appends item and drops the caller's reference to it (also when the append throws).
void WKArrayAppendAndAdoptItem(WKMutableArrayRef array, WKTypeRef item);
// Append a new WebKit2 string or WKUInt64. Beware: a string literal picks the C function that
// takes an object; pass a std::string.
void WKArrayAppendItem(WKMutableArrayRef array, std::string const& s);
void WKArrayAppendItem(WKMutableArrayRef array, unsigned long long const& v);

namespace luabind {

namespace tav_detail {

// Lua strings for string and URL handles.
template <typename Handle, typename WKRef, WKRef (*create)(std::string const&)>
struct TextHandleConverter : native_converter_base<Handle> {
    static int compute_score(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 0 : -1; }

    Handle from(lua_State* L, int index)
    {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        return Handle::adopt(create(std::string(bytes, length)));
    }

    void to(lua_State* L, Handle const& value)
    {
        if (!value) {
            lua_pushnil(L);
            return;
        }
        std::string text = textOf(value.get());
        lua_pushlstring(L, text.data(), text.size());
    }

    static std::string textOf(WKStringRef s) { return ::toString(WebKit::WKRetainPtr<WKStringRef>(s)); }
    static std::string textOf(WKURLRef u) { return ::toString(u); }
};

// The class that the state registers on id, or NULL when it registers none there.
inline detail::class_rep* registeredClass(lua_State* L, detail::class_id id)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::class_map_tag);
    const detail::class_map& classes = *static_cast<detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return classes.get(id);
}

// A script object's handle, kept inside the script object itself (no allocation of its own when
// it fits the object's buffer). Handle classes have no bases, so only their own class is asked for.
template <typename Handle> class HandleHolder : public detail::instance_holder {
public:
    explicit HandleHolder(Handle&& handle) : instance_holder(false), m_handle(std::move(handle)) {}
    std::pair<void*, int> get(detail::cast_graph const&, detail::class_id target) const override
    {
        if (target == detail::registered_class<Handle>::id)
            return std::pair<void*, int>(&m_handle, 0);
        return std::pair<void*, int>(static_cast<void*>(0), -1);
    }
    void release() override {}

private:
    mutable Handle m_handle;
};

// Script objects for every other handle; nil for NULL, so no script object ever holds NULL.
template <typename Handle> struct HandleConverter : detail::value_converter {
    using detail::value_converter::apply;

    void apply(lua_State* L, Handle x)
    {
        if (!x) {
            lua_pushnil(L);
            return;
        }
        detail::class_rep* cls = registeredClass(L, detail::registered_class<Handle>::id);
        // On failure the handle is destroyed with x and its reference dropped.
        if (!cls)
            throw std::runtime_error("Trying to use unregistered class");
        // The script object takes over this copy's reference.
        detail::object_rep* instance = detail::push_new_instance(L, cls);
        typedef HandleHolder<Handle> Holder;
        void* storage = instance->allocate(sizeof(Holder));
        instance->set_instance(new (storage) Holder(std::move(x)));
    }
};

// Script objects for value and object handles: nil for NULL; otherwise the state's live script
// object of that value and class when there is one (values are immutable, so nobody can tell),
// which spares a rule reading the same property over and over the making and collecting of a
// script object each time; otherwise a new object owning the handle, which fails when the state
// has no such class. Kind 0 is for values, 1 for objects. Defined in the library (JSHandles.cpp).
template <typename Handle, int Kind> struct JSValueHandleConverter : detail::value_converter {
    using detail::value_converter::apply;

    void apply(lua_State* L, Handle x);
};

// 64-bit unsigned parameters (render-tree sizes, paint counters). The binding runtime would convert
// the Lua number with a bare cast from double, which is undefined for a negative number, NaN, or
// 2^64 and beyond, and rule scripts choose the number. Such a number matches no overload, so the
// script gets the no-matching-overload error and nothing is called; any other number is truncated
// like every integer argument. Results still cross as plain Lua numbers.
template <typename T> struct WideUnsignedConverter : native_converter_base<T> {
    static_assert(std::is_unsigned<T>::value, "for unsigned types");

    static int compute_score(lua_State* L, int index)
    {
        if (lua_type(L, index) != LUA_TNUMBER)
            return -1;
        const lua_Number n = lua_tonumber(L, index);
        const lua_Number end = std::ldexp(lua_Number(1), std::numeric_limits<T>::digits);
        return n >= 0 && n < end ? 0 : -1;  // false for NaN
    }

    T from(lua_State* L, int index) { return static_cast<T>(lua_tonumber(L, index)); }

    void to(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

}  // namespace tav_detail

// unsigned long is the second 64-bit unsigned type here (uint64_t, size_t); the binding runtime
// converts it the same way. Every unit that binds one of them includes this header.
#define TAV_WIDE_UNSIGNED_CONVERTER(T) \
    template <> struct default_converter<T> : tav_detail::WideUnsignedConverter<T> { \
    }; \
    template <> struct default_converter<T const> : default_converter<T> { \
    }; \
    template <> struct default_converter<T const&> : default_converter<T> { \
    };
TAV_WIDE_UNSIGNED_CONVERTER(unsigned long long)
TAV_WIDE_UNSIGNED_CONVERTER(unsigned long)
#undef TAV_WIDE_UNSIGNED_CONVERTER

template <>
struct default_converter<WebKit::WKRetainPtr<WKStringRef>>
    : tav_detail::TextHandleConverter<WebKit::WKRetainPtr<WKStringRef>, WKStringRef,
                                      ::WKStringCreateFromUTF8CPPString> {
};
template <>
struct default_converter<WebKit::WKRetainPtr<WKStringRef> const> : default_converter<WebKit::WKRetainPtr<WKStringRef>> {
};
template <>
struct default_converter<WebKit::WKRetainPtr<WKStringRef> const&>
    : default_converter<WebKit::WKRetainPtr<WKStringRef>> {
};

template <>
struct default_converter<WebKit::WKRetainPtr<WKURLRef>>
    : tav_detail::TextHandleConverter<WebKit::WKRetainPtr<WKURLRef>, WKURLRef, ::WKURLCreateFromUTF8CPPString> {
};
template <>
struct default_converter<WebKit::WKRetainPtr<WKURLRef> const> : default_converter<WebKit::WKRetainPtr<WKURLRef>> {
};
template <>
struct default_converter<WebKit::WKRetainPtr<WKURLRef> const&> : default_converter<WebKit::WKRetainPtr<WKURLRef>> {
};

template <>
struct default_converter<WebKit::WKRetainPtr<JSValueRef>>
    : tav_detail::JSValueHandleConverter<WebKit::WKRetainPtr<JSValueRef>, 0> {
};
template <>
struct default_converter<WebKit::WKRetainPtr<JSObjectRef>>
    : tav_detail::JSValueHandleConverter<WebKit::WKRetainPtr<JSObjectRef>, 1> {
};

template <typename T>
struct default_converter<WebKit::WKRetainPtr<T>> : tav_detail::HandleConverter<WebKit::WKRetainPtr<T>> {
};
template <typename T> struct default_converter<JSRetainPtr<T>> : tav_detail::HandleConverter<JSRetainPtr<T>> {
};
// The host pushes a value through a constant reference (luabind::push, globals()[name] = handle).
template <typename T>
struct default_converter<WebKit::WKRetainPtr<T> const> : default_converter<WebKit::WKRetainPtr<T>> {
};
template <typename T> struct default_converter<JSRetainPtr<T> const> : default_converter<JSRetainPtr<T>> {
};

}  // namespace luabind
