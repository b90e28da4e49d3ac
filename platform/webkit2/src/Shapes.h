// The handful of shapes that WebKit2 functions share. Each WebKit2 function of the stand-in is one
// row: its C signature and a call of its shape with the field it reads or writes. Every shape
// journals the call with all its arguments first, then checks the receiver (aborting on misuse, as
// the platform would crash), then answers from the store.
#pragma once

#include "Store.h"

#include <WebKit2/WKBase.h>

#include <JavaScriptCore/JavaScript.h>

#include <type_traits>

namespace standin {

template <typename Ref> struct TypeOf;
#define STANDIN_TYPE(Ref, T) \
    template <> struct TypeOf<Ref> { \
        static constexpr Type value = Type::T; \
    };
STANDIN_TYPE(WKStringRef, String)
STANDIN_TYPE(WKURLRef, URL)
STANDIN_TYPE(WKUInt64Ref, UInt64)
STANDIN_TYPE(WKArrayRef, Array)
STANDIN_TYPE(WKMutableArrayRef, Array)
STANDIN_TYPE(WKErrorRef, Error)
STANDIN_TYPE(WKURLRequestRef, URLRequest)
STANDIN_TYPE(WKURLResponseRef, URLResponse)
STANDIN_TYPE(WKBundleBackForwardListRef, BundleBackForwardList)
STANDIN_TYPE(WKBundleBackForwardListItemRef, BundleBackForwardListItem)
STANDIN_TYPE(WKBundleDOMWindowExtensionRef, BundleDOMWindowExtension)
STANDIN_TYPE(WKBundleFrameRef, BundleFrame)
STANDIN_TYPE(WKBundleHitTestResultRef, BundleHitTestResult)
STANDIN_TYPE(WKBundleInspectorRef, BundleInspector)
STANDIN_TYPE(WKBundleNavigationActionRef, BundleNavigationAction)
STANDIN_TYPE(WKBundleNodeHandleRef, BundleNodeHandle)
STANDIN_TYPE(WKBundlePageGroupRef, BundlePageGroup)
STANDIN_TYPE(WKBundlePageRef, BundlePage)
STANDIN_TYPE(WKBundleRangeHandleRef, BundleRangeHandle)
STANDIN_TYPE(WKBundleScriptWorldRef, BundleScriptWorld)
#undef STANDIN_TYPE

// The receiver of a method; class functions pass nullptr and address the global store.
template <typename Self> Object* receiver(Self self, const char* fn)
{
    if constexpr (std::is_same<Self, std::nullptr_t>::value)
        return nullptr;
    else
        return checked(self, TypeOf<Self>::value, fn);
}

// Journal arguments by kind.
inline void note(Call&, std::nullptr_t) {}
inline void note(Call& c, const char* v)
{
    c.text(v);
}
inline void note(Call& c, bool v)
{
    c.boolean(v);
}
inline void note(Call& c, double v)
{
    c.real(v);
}
template <typename T> void note(Call& c, T v)
{
    if constexpr (std::is_pointer<T>::value)
        c.object(v);
    else if constexpr (std::is_signed<T>::value)
        c.number(v);
    else
        c.unsignedNumber(v);
}
template <typename... A> void noteAll(Call& c, A... args)
{
    (note(c, args), ...);
}

// XGetTypeID()
inline WKTypeID typeIdentifier(const char* fn, Type type)
{
    Call c(fn);
    return static_cast<WKTypeID>(type);
}

// A Copy of a text field: a new string or URL with one reference for the caller; NULL when unset.
// self NULL (class functions) reads the global store. Extra arguments are journaled only.
template <typename R, typename Self, typename... A> R copyText(const char* fn, Self self, const char* field, A... extra)
{
    Call c(fn);
    noteAll(c, self, extra...);
    Object* o = receiver(self, fn);
    const Field* f = findField(o, field);
    if (c.answersNull() || !f || f->kind != Field::Text)
        return nullptr;
    Object* result = make(TypeOf<R>::value);
    result->text = f->text;
    return as<R>(result);
}

// A plain value: number or boolean; 0 when unset.
template <typename R, typename Self, typename... A> R getValue(const char* fn, Self self, const char* field, A... extra)
{
    Call c(fn);
    noteAll(c, self, extra...);
    Object* o = receiver(self, fn);
    const Field* f = findField(o, field);
    if (!f)
        return R();
    if (f->kind == Field::Real)
        return static_cast<R>(f->real);
    return static_cast<R>(f->integer);
}

// A Get of an object or link field: borrowed from its owner.
template <typename R, typename Self, typename... A>
R getObject(const char* fn, Self self, const char* field, A... extra)
{
    Call c(fn);
    noteAll(c, self, extra...);
    Object* o = receiver(self, fn);
    const Field* f = findField(o, field);
    if (c.answersNull())
        return nullptr;
    return as<R>(linked(f));  // an object field or a link to a live object
}

// A Copy of an object field: the stored object with one more reference, for the caller.
template <typename R, typename Self, typename... A>
R copyObject(const char* fn, Self self, const char* field, A... extra)
{
    R r = getObject<R>(fn, self, field, extra...);
    if (r)
        retain(as<Object*>(r));
    return r;
}

// A Get of a script context field: borrowed.
template <typename Self, typename... A>
JSGlobalContextRef getContext(const char* fn, Self self, const char* field, A... extra)
{
    Call c(fn);
    noteAll(c, self, extra...);
    Object* o = receiver(self, fn);
    const Field* f = findField(o, field);
    if (c.answersNull() || !f || f->kind != Field::Context)
        return nullptr;
    return f->context;
}

// A void function that only happens: journaled.
template <typename Self, typename... A> void action(const char* fn, Self self, A... extra)
{
    Call c(fn);
    noteAll(c, self, extra...);
    receiver(self, fn);
}

// A setter of a plain value: journaled and stored, so a test can read it back.
template <typename Self, typename V> void setValue(const char* fn, Self self, const char* field, V value)
{
    Call c(fn);
    noteAll(c, self, value);
    Object* o = receiver(self, fn);
    Field f;
    if constexpr (std::is_floating_point<V>::value) {
        f.kind = Field::Real;
        f.real = value;
    } else if constexpr (std::is_same<V, bool>::value) {
        f.kind = Field::Bool;
        f.integer = value;
    } else if constexpr (std::is_same<V, WKStringRef>::value) {
        f.kind = Field::Text;
        f.text = checked(value, Type::String, fn)->text;
    } else {
        f.kind = Field::Integer;
        f.integer = static_cast<long long>(value);
    }
    storeField(o, field, f);
}

}  // namespace standin
