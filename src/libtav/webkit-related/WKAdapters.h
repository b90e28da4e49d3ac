// The one shape of every WebKit2 and JavaScriptCore binding: an adapter in namespace
// WrappedForLuabind that bears the name of the C function it calls, takes the function's
// parameters with object, string and URL parameters as handles, passes their pointers on, and
// returns an object, string or URL result as a handle: adopted when the function's name holds
// Copy, Create or Retain (the function hands its caller a reference), retained otherwise. Numbers
// and booleans pass as they are.
//
//     TAV_WK_ADAPTER(WKURLRequestCopyURL)   // WrappedForLuabind::WKURLRequestCopyURL
//     TAV_JS_ADAPTER(JSValueToNumber)       // WrappedForLuabind::JSValueToNumber
//
// declare the adapter from the C declaration alone, so its parameters and its ownership cannot
// drift from the function it wraps. WebKit2 adapters take handles by value, and size_t crosses
// them as unsigned int; the JavaScriptCore shape is described before TAV_JS_ADAPTER's templates.
#pragma once

#include "libtav/webkit-related/WKConversions.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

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

// Whether a function hands its caller a reference.
constexpr bool adopts(const char* name)
{
    return contains(name, "Copy") || contains(name, "Create") || contains(name, "Retain");
}

// How a parameter of type P crosses: the adapter's parameter type and the value passed on.
template <typename P, typename = void> struct In {
    typedef P type;
    static P pass(P v) { return v; }
};
template <typename P> struct In<P, std::enable_if_t<std::is_pointer<P>::value>> {
    typedef WebKit::WKRetainPtr<P> type;
    static P pass(const type& h) { return h.get(); }
};
template <> struct In<const char*> {
    typedef const char* type;
    static const char* pass(const char* v) { return v; }
};
// A string of the engine is a JSString script object.
template <> struct In<JSStringRef> {
    typedef JSRetainPtr<JSStringRef> type;
    static JSStringRef pass(const type& h) { return h.get(); }
};
template <> struct In<JSGlobalContextRef> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static JSGlobalContextRef pass(const type& h) { return h.get(); }
};
// A context parameter takes a JSGlobalContext script object.
template <> struct In<JSContextRef> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static JSContextRef pass(const type& h) { return h.get(); }
};
template <> struct In<size_t> {
    typedef unsigned int type;
    static size_t pass(unsigned int v) { return v; }
};

// How a result of type R comes back.
template <typename R, bool Adopt, typename = void> struct Out {
    typedef R type;
    static R make(R v) { return v; }
};
template <typename R, bool Adopt> struct Out<R, Adopt, std::enable_if_t<std::is_pointer<R>::value>> {
    typedef WebKit::WKRetainPtr<R> type;
    static type make(R v) { return Adopt ? type::adopt(v) : type(v); }
};
template <bool Adopt> struct Out<JSGlobalContextRef, Adopt> {
    typedef JSRetainPtr<JSGlobalContextRef> type;
    static type make(JSGlobalContextRef v) { return Adopt ? type::adopt(v) : type(v); }
};
template <bool Adopt> struct Out<size_t, Adopt> {
    typedef unsigned int type;
    static unsigned int make(size_t v) { return static_cast<unsigned int>(v); }
};

template <typename F, F f, bool Adopt> struct Adapter;

template <typename R, typename... P, R (*f)(P...), bool Adopt> struct Adapter<R (*)(P...), f, Adopt> {
    typedef Out<R, Adopt> Result;
    static typename Result::type call(typename In<P>::type... args) { return Result::make(f(In<P>::pass(args)...)); }
};

template <typename... P, void (*f)(P...), bool Adopt> struct Adapter<void (*)(P...), f, Adopt> {
    static void call(typename In<P>::type... args) { f(In<P>::pass(args)...); }
};

// The JavaScriptCore shape. Handles are borrowed by constant reference, so a call retains
// nothing. A value or object result is built with the context the function was given as its first
// parameter (a value is never adopted). An exception out-parameter, always the last, is no
// parameter of the adapter: it gets NULL, so a JavaScript exception inside the call is discarded
// and the engine's fallback result returned. Sizes come back as size_t, untyped pointers as they are.
template <typename P>
using JSIn =
    std::conditional_t<std::is_class<typename In<P>::type>::value, const typename In<P>::type&, typename In<P>::type>;

// The context of a function that takes none: a value result needs one, so it does not compile.
struct NoContext {};

template <typename R, bool Adopt, typename = void> struct JSOut {
    typedef typename Out<R, Adopt>::type type;
    template <typename Context> static type make(Context, R v) { return Out<R, Adopt>::make(v); }
};
template <typename R, bool Adopt>
struct JSOut<R, Adopt, std::enable_if_t<std::is_same<R, JSValueRef>::value || std::is_same<R, JSObjectRef>::value>> {
    static_assert(!Adopt, "the engine hands out no reference to a value");
    typedef WebKit::WKRetainPtr<R> type;
    static type make(JSGlobalContextRef context, R v) { return type(WebKit::JSValueHandleContext(context), v); }
};
template <bool Adopt> struct JSOut<JSStringRef, Adopt> {
    typedef JSRetainPtr<JSStringRef> type;
    template <typename Context> static type make(Context, JSStringRef v) { return Adopt ? type::adopt(v) : type(v); }
};
template <bool Adopt> struct JSOut<size_t, Adopt> {
    typedef size_t type;
    template <typename Context> static size_t make(Context, size_t v) { return v; }
};
template <bool Adopt> struct JSOut<void*, Adopt> {
    typedef void* type;
    template <typename Context> static void* make(Context, void* v) { return v; }
};
template <bool Adopt> struct JSOut<void, Adopt> {
    typedef void type;
};

template <typename F> struct JSParameters;
template <typename R, typename... P> struct JSParameters<R (*)(P...)> {
    typedef std::tuple<P..., void> List;  // void ends the list, so an empty one has a first element
    static constexpr bool context = std::is_same<std::tuple_element_t<0, List>, JSContextRef>::value;
    static constexpr bool exception =
        sizeof...(P) > 0 && std::is_same<std::tuple_element_t<sizeof...(P) - 1, List>, JSValueRef*>::value;
    // The adapter's parameters: the function's without the exception out-parameter.
    typedef std::make_index_sequence<sizeof...(P) - exception> Adapted;
};

template <typename F, F f, bool Adopt, typename Adapted> struct JSCall;

template <typename R, typename... P, R (*f)(P...), bool Adopt, std::size_t... I>
struct JSCall<R (*)(P...), f, Adopt, std::index_sequence<I...>> {
    typedef JSParameters<R (*)(P...)> Parameters;
    template <std::size_t N> using Param = std::tuple_element_t<N, typename Parameters::List>;
    typedef JSOut<R, Adopt> Result;

    static typename Result::type call(JSIn<Param<I>>... args)
    {
        if constexpr (std::is_void<R>::value)
            invoke(args...);
        else
            return Result::make(contextOf(args...), invoke(args...));
    }

private:
    static R invoke(JSIn<Param<I>>... args)
    {
        if constexpr (Parameters::exception)
            return f(In<Param<I>>::pass(args)..., nullptr);
        else
            return f(In<Param<I>>::pass(args)...);
    }

    template <typename... A> static auto contextOf(const A&... args)
    {
        if constexpr (Parameters::context)
            return std::get<0>(std::tie(args...)).get();
        else
            return NoContext();
    }
};

template <typename F, F f, bool Adopt> using JSAdapter = JSCall<F, f, Adopt, typename JSParameters<F>::Adapted>;

}  // namespace adapters
}  // namespace WrappedForLuabind

#define TAV_WK_ADAPTER(name) \
    inline constexpr auto name = \
        &::WrappedForLuabind::adapters::Adapter<decltype(&::name), &::name, \
                                                ::WrappedForLuabind::adapters::adopts(#name)>::call;
#define TAV_JS_ADAPTER(name) \
    inline constexpr auto name = \
        &::WrappedForLuabind::adapters::JSAdapter<decltype(&::name), &::name, \
                                                  ::WrappedForLuabind::adapters::adopts(#name)>::call;

// Row lists. Each bound class has one list, TABLE(M, C, WM, WC), whose rows Kind(Prefix, Name) each
// stand for one adapter, WrappedForLuabind::Prefix##Name calling the C function of that name, and
// one script function, Name with its first letter lower-cased (one exception: scriptName in
// RowRegistration.h). M rows are methods (obj:name()), C rows class functions (Class.name()), both
// with adapters made from the C declaration; WM and WC rows are methods and class functions whose
// adapter is written out beside the list. A unit lists its classes as X(Class, Handle, TABLE): the
// script class, the handle type that is its registration key, and its row list, in the order they
// are registered. RowRegistration.h turns a unit's class list into its registration.
#define TAV_ROW_NONE(Prefix, Name)
#define TAV_WK_ROW_ADAPTER(Prefix, Name) TAV_WK_ADAPTER(Prefix##Name)
#define TAV_JS_ROW_ADAPTER(Prefix, Name) TAV_JS_ADAPTER(Prefix##Name)
// The generated adapters of one class of a list (an X above), of either shape.
#define TAV_WK_CLASS_ADAPTERS(Class, Handle, TABLE) \
    TABLE(TAV_WK_ROW_ADAPTER, TAV_WK_ROW_ADAPTER, TAV_ROW_NONE, TAV_ROW_NONE)
#define TAV_JS_CLASS_ADAPTERS(Class, Handle, TABLE) \
    TABLE(TAV_JS_ROW_ADAPTER, TAV_JS_ROW_ADAPTER, TAV_ROW_NONE, TAV_ROW_NONE)
