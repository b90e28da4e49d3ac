/* WebKit2 injected bundle: an extension of a frame's window in one script world. */
#ifndef WKBundleDOMWindowExtension_h
#define WKBundleDOMWindowExtension_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleDOMWindowExtensionGetTypeID(void);
WKBundleDOMWindowExtensionRef WKBundleDOMWindowExtensionCreate(WKBundleFrameRef frame, WKBundleScriptWorldRef world);
WKBundleFrameRef WKBundleDOMWindowExtensionGetFrame(WKBundleDOMWindowExtensionRef extension);
WKBundleScriptWorldRef WKBundleDOMWindowExtensionGetScriptWorld(WKBundleDOMWindowExtensionRef extension);

#ifdef __cplusplus
}
#endif

#endif
