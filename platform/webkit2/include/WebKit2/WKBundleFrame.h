/* WebKit2 injected bundle: frames. A frame has a script context per script world, borrowed from
 * the frame, and gives each node and range one script object (wrapper) per world. */
#ifndef WKBundleFrame_h
#define WKBundleFrame_h

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleFrameGetTypeID(void);
bool WKBundleFrameIsMainFrame(WKBundleFrameRef frame);
WKBundleFrameRef WKBundleFrameGetParentFrame(WKBundleFrameRef frame);
/* An array of the child frames. */
WKArrayRef WKBundleFrameCopyChildFrames(WKBundleFrameRef frame);
WKStringRef WKBundleFrameCopyName(WKBundleFrameRef frame);
WKURLRef WKBundleFrameCopyURL(WKBundleFrameRef frame);
WKURLRef WKBundleFrameCopyProvisionalURL(WKBundleFrameRef frame);
unsigned WKBundleFrameGetFrameLoadState(WKBundleFrameRef frame);
/* The context of the normal world. */
JSGlobalContextRef WKBundleFrameGetJavaScriptContext(WKBundleFrameRef frame);
JSGlobalContextRef WKBundleFrameGetJavaScriptContextForWorld(WKBundleFrameRef frame, WKBundleScriptWorldRef world);
/* The node's script object in the frame's context for the world; NULL when it has none. */
JSValueRef WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WKBundleFrameRef frame, WKBundleNodeHandleRef nodeHandle,
                                                            WKBundleScriptWorldRef world);
JSValueRef WKBundleFrameGetJavaScriptWrapperForRangeForWorld(WKBundleFrameRef frame, WKBundleRangeHandleRef rangeHandle,
                                                             WKBundleScriptWorldRef world);
WKBundlePageRef WKBundleFrameGetPage(WKBundleFrameRef frame);
bool WKBundleFrameAllowsFollowingLink(WKBundleFrameRef frame, WKURLRef url);
bool WKBundleFrameHasHorizontalScrollbar(WKBundleFrameRef frame);
bool WKBundleFrameHasVerticalScrollbar(WKBundleFrameRef frame);
WKStringRef WKBundleFrameCopySuggestedFilenameForResourceWithURL(WKBundleFrameRef frame, WKURLRef url);
WKStringRef WKBundleFrameCopyMIMETypeForResourceWithURL(WKBundleFrameRef frame, WKURLRef url);
WKStringRef WKBundleFrameCopyInnerText(WKBundleFrameRef frame);
WKStringRef WKBundleFrameCopyCounterValue(WKBundleFrameRef frame, JSObjectRef element);
unsigned WKBundleFrameGetPendingUnloadCount(WKBundleFrameRef frame);
WKStringRef WKBundleFrameCopyLayerTreeAsText(WKBundleFrameRef frame);
void WKBundleFrameClearOpener(WKBundleFrameRef frame);
void WKBundleFrameStopLoading(WKBundleFrameRef frame);
bool WKBundleFrameContainsAnyFormElements(WKBundleFrameRef frame);
bool WKBundleFrameContainsAnyFormControls(WKBundleFrameRef frame);
void WKBundleFrameSetTextDirection(WKBundleFrameRef frame, WKStringRef direction);
bool WKBundleFrameCallShouldCloseOnWebView(WKBundleFrameRef frame);
bool WKBundleFrameHandlesPageScaleGesture(WKBundleFrameRef frame);
/* The frame that context belongs to (in any world), borrowed; NULL for any other context. */
WKBundleFrameRef WKBundleFrameForJavaScriptContext(JSContextRef context);

#ifdef __cplusplus
}
#endif

#endif
