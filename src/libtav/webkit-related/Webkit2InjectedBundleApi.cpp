#include "libtav/webkit-related/Webkit2InjectedBundleApiRows.h"

#include "libtav/webkit-related/RowRegistration.h"

#include <stdexcept>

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

WebKit::WKRetainPtr<JSValueRef>
WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WebKit::WKRetainPtr<WKBundleFrameRef> frame,
                                                 WebKit::WKRetainPtr<WKBundleNodeHandleRef> node,
                                                 WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForNodeForWorld, frame.get(), node.get(), world.get());
}

WebKit::WKRetainPtr<JSValueRef>
WKBundleFrameGetJavaScriptWrapperForRangeForWorld(WebKit::WKRetainPtr<WKBundleFrameRef> frame,
                                                  WebKit::WKRetainPtr<WKBundleRangeHandleRef> range,
                                                  WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForRangeForWorld, frame.get(), range.get(), world.get());
}

}  // namespace WrappedForLuabind

static_assert(TAV_ROW_COUNT(TAV_WK_BUNDLE_CLASSES) == 130, "one row per injected-bundle function");

void registerWebkit2InjectedBundleApi(lua_State* L)
{
    TAV_ROW_REGISTER(L, TAV_WK_BUNDLE_CLASSES);
    TAV_WK_BUNDLE_CLASSES(TAV_ROW_SHARE_METHODS)
}
