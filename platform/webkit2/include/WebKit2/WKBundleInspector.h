/* WebKit2 injected bundle: a page's inspector. */
#ifndef WKBundleInspector_h
#define WKBundleInspector_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleInspectorGetTypeID(void);
/* WKBundle.h does not include this header and reaches these functions through WKBundlePage.h,
   which declares them as well, so a changed signature has to be changed in both. */
void WKBundleInspectorShow(WKBundleInspectorRef inspector);
void WKBundleInspectorClose(WKBundleInspectorRef inspector);
void WKBundleInspectorEvaluateScriptForTest(WKBundleInspectorRef inspector, long callID, WKStringRef script);
void WKBundleInspectorSetPageProfilingEnabled(WKBundleInspectorRef inspector, bool enabled);

#ifdef __cplusplus
}
#endif

#endif
