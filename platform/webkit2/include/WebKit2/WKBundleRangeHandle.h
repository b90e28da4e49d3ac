/* WebKit2 injected bundle: handles of DOM ranges. */
#ifndef WKBundleRangeHandle_h
#define WKBundleRangeHandle_h

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleRangeHandleGetTypeID(void);
/* The range whose script object object is, with one reference for the caller; NULL for any other
 * object. */
WKBundleRangeHandleRef WKBundleRangeHandleCreate(JSContextRef context, JSObjectRef object);

#ifdef __cplusplus
}
#endif

#endif
