/* WebKit2 injected bundle: frames. */
#ifndef WKBundleFrame_h
#define WKBundleFrame_h

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The frame's script context, borrowed from the frame. */
JSGlobalContextRef WKBundleFrameGetJavaScriptContext(WKBundleFrameRef frame);
/* The node's script object in the given world, in the frame's context; NULL when it has none. */
JSValueRef WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WKBundleFrameRef frame, WKBundleNodeHandleRef nodeHandle,
                                                            WKBundleScriptWorldRef world);

#ifdef __cplusplus
}
#endif

#endif
