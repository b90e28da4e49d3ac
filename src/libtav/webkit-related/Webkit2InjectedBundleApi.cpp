#include "webkit-related/Webkit2InjectedBundleApi.h"

#include "webkit-related/ClassTable.h"

#include <luabind/detail/class_rep.hpp>

#include <cctype>
#include <stdexcept>
#include <string>

namespace WrappedForLuabind {
namespace {

template <typename Handle>
WebKit::WKRetainPtr<JSValueRef> wrapperInWorld(JSValueRef (*get)(WKBundleFrameRef, Handle, WKBundleScriptWorldRef),
                                               WKBundleFrameRef frame, Handle handle, WKBundleScriptWorldRef world)
{
    JSValueRef value = get(frame, handle, world);
    if (!value)
        return WebKit::WKRetainPtr<JSValueRef>();
    JSGlobalContextRef context = ::WKBundleFrameGetJavaScriptContextForWorld(frame, world);
    if (!context)
        throw std::runtime_error("the frame has no JavaScript context for the wrapper's world");
    return WebKit::WKRetainPtr<JSValueRef>(WebKit::JSValueHandleContext(context), value);
}

}  // namespace

WebKit::WKRetainPtr<JSValueRef> WKBundleFrameGetJavaScriptWrapperForNodeForWorld(
    WebKit::WKRetainPtr<WKBundleFrameRef> frame, WebKit::WKRetainPtr<WKBundleNodeHandleRef> node,
    WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForNodeForWorld, frame.get(), node.get(), world.get());
}

WebKit::WKRetainPtr<JSValueRef> WKBundleFrameGetJavaScriptWrapperForRangeForWorld(
    WebKit::WKRetainPtr<WKBundleFrameRef> frame, WebKit::WKRetainPtr<WKBundleRangeHandleRef> range,
    WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForRangeForWorld, frame.get(), range.get(), world.get());
}

}  // namespace WrappedForLuabind

namespace {

std::string lowerFirst(const char* name)
{
    std::string s(name);
    s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

#define TAV_COUNT(Class, Name) +1
#define TAV_COUNT_CLASS(Class, TABLE) TABLE(TAV_COUNT, TAV_COUNT, TAV_COUNT)
static_assert(0 TAV_WK_BUNDLE_CLASSES(TAV_COUNT_CLASS) == 130, "one row per injected-bundle function");
#undef TAV_COUNT_CLASS
#undef TAV_COUNT

}  // namespace

// The binding runtime keeps the names it is given: each script name is made once and kept.
#define TAV_SCRIPT_NAME(Name) [] { static const std::string n = lowerFirst(#Name); return n.c_str(); }()
#define TAV_METHOD(Class, Name) .def(TAV_SCRIPT_NAME(Name), W::Class##Name)
#define TAV_CLASS_FUNCTION(Class, Name) , def(TAV_SCRIPT_NAME(Name), W::Class##Name)
#define TAV_NONE(Class, Name)
#define TAV_REGISTER_CLASS(Class, TABLE)                                                 \
    , class_<WKRetainPtr<Class##Ref>>(#Class) TABLE(TAV_METHOD, TAV_NONE, TAV_METHOD) \
          .scope[luabind::scope() TABLE(TAV_NONE, TAV_CLASS_FUNCTION, TAV_NONE)]

void registerWebkit2InjectedBundleApi(lua_State* L)
{
    using luabind::class_;
    using luabind::def;
    using WebKit::WKRetainPtr;
    namespace W = WrappedForLuabind;

    luabind::module(L)[luabind::scope() TAV_WK_BUNDLE_CLASSES(TAV_REGISTER_CLASS)];
#define TAV_SHARE_METHODS(Class, TABLE) W::shareMethodsWithClassTable<WKRetainPtr<Class##Ref>>(L);
    TAV_WK_BUNDLE_CLASSES(TAV_SHARE_METHODS)
#undef TAV_SHARE_METHODS
}
