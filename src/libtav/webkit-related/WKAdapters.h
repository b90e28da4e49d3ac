// The one shape of every WebKit2 binding: an adapter in namespace WrappedForLuabind that bears the
// name of the WebKit2 function it calls, takes the function's parameters with object, string and
// URL parameters as handles by value, passes their pointers on, and returns an object, string or
// URL result as a handle: adopted when the function's name holds Copy or Create (the function
// hands its caller a reference), retained otherwise. Numbers and booleans pass as they are; size_t
// crosses as unsigned int.
//
//     TAV_WK_ADAPTER(WKURLRequestCopyURL)   // WrappedForLuabind::WKURLRequestCopyURL
//
// declares the adapter from the C declaration alone, so its parameters and its ownership cannot
// drift from the function it wraps.
#pragma once

#include "webkit-related/WKConversions.h"

#include <cstddef>
#include <type_traits>

namespace WrappedForLuabind {
namespace adapters {

constexpr bool contains(const char* text, const char* word)
{
    for (; *text; ++text) {
        const char* t = text;
        const char* w = word;
        while (*w && *t == *w) {
            ++t;
            ++w;
        }
        if (!*w)
            return true;
    }
    return false;
}

// Whether a WebKit2 function hands its caller a reference.
constexpr bool adopts(const char* name)
{
    return contains(name, "Copy") || contains(name, "Create");
}

// How a parameter of type P crosses: the adapter's parameter type and the value passed on.
template <typename P, typename = void>
struct In {
    typedef P type;
    static P pass(P v) { return v; }
};
template <typename P>
struct In<P, std::enable_if_t<std::is_pointer<P>::value>> {
    typedef WebKit::WKRetainPtr<P> type;
    static P pass(const type& h) { return h.get(); }
};
template <>
struct In<const char*> {
    typedef const char* type;
    static const char* pass(const char* v) { return v; }
};
template <>
struct In<JSGlobalContextRef> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static JSGlobalContextRef pass(const type& h) { return h.get(); }
};
// A context parameter takes a JSGlobalContext script object.
template <>
struct In<JSContextRef> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static JSContextRef pass(const type& h) { return h.get(); }
};
template <>
struct In<size_t> {
    typedef unsigned int type;
    static size_t pass(unsigned int v) { return v; }
};

// How a result of type R comes back.
template <typename R, bool Adopt, typename = void>
struct Out {
    typedef R type;
    static R make(R v) { return v; }
};
template <typename R, bool Adopt>
struct Out<R, Adopt, std::enable_if_t<std::is_pointer<R>::value>> {
    typedef WebKit::WKRetainPtr<R> type;
    static type make(R v) { return Adopt ? type::adopt(v) : type(v); }
};
template <bool Adopt>
struct Out<JSGlobalContextRef, Adopt> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static type make(JSGlobalContextRef v) { return Adopt ? type::adopt(v) : type(v); }
};
template <bool Adopt>
struct Out<size_t, Adopt> {
    typedef unsigned int type;
    static unsigned int make(size_t v) { return static_cast<unsigned int>(v); }
};

template <typename F, F f, bool Adopt>
struct Adapter;

template <typename R, typename... P, R (*f)(P...), bool Adopt>
struct Adapter<R (*)(P...), f, Adopt> {
    typedef Out<R, Adopt> Result;
    static typename Result::type call(typename In<P>::type... args)
    {
        return Result::make(f(In<P>::pass(args)...));
    }
};

template <typename... P, void (*f)(P...), bool Adopt>
struct Adapter<void (*)(P...), f, Adopt> {
    static void call(typename In<P>::type... args) { f(In<P>::pass(args)...); }
};

}  // namespace adapters
}  // namespace WrappedForLuabind

#define TAV_WK_ADAPTER(name)                                                                      \
    inline constexpr auto name =                                                                  \
        &::WrappedForLuabind::adapters::Adapter<decltype(&::name), &::name,                       \
                                                ::WrappedForLuabind::adapters::adopts(#name)>::call;

// Row lists. Each bound class has one list, TABLE(M, C, WM, WC), whose rows Kind(Prefix, Name) each
// stand for one adapter, WrappedForLuabind::Prefix##Name calling the C function of that name, and
// one script function, Name with its first letter lower-cased. M rows are methods (obj:name()), C
// rows class functions (Class.name()), both with adapters made from the C declaration; WM and WC
// rows are methods and class functions whose adapter is written out beside the list. A unit lists
// its classes as X(Class, Handle, TABLE): the script class, the handle type that is its
// registration key, and its row list, in the order they are registered. RowRegistration.h turns a
// unit's class list into its registration.
#define TAV_ROW_NONE(Prefix, Name)
#define TAV_WK_ROW_ADAPTER(Prefix, Name) TAV_WK_ADAPTER(Prefix##Name)
// The generated adapters of one class of a list (an X above).
#define TAV_WK_CLASS_ADAPTERS(Class, Handle, TABLE) \
    TABLE(TAV_WK_ROW_ADAPTER, TAV_WK_ROW_ADAPTER, TAV_ROW_NONE, TAV_ROW_NONE)
