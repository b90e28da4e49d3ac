/* WebKit2 injected bundle: what started a navigation. */
#ifndef WKBundleNavigationAction_h
#define WKBundleNavigationAction_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleNavigationActionGetTypeID(void);
unsigned WKBundleNavigationActionGetNavigationType(WKBundleNavigationActionRef action);
unsigned WKBundleNavigationActionGetEventModifiers(WKBundleNavigationActionRef action);
/* Signed, unlike the two values above: stored as unsigned, a negative answer would turn into a
   large positive number. */
int WKBundleNavigationActionGetEventMouseButton(WKBundleNavigationActionRef action);
/* The hit test result and a node handle copied out of it are two references, each released on its
   own. */
WKBundleHitTestResultRef WKBundleNavigationActionCopyHitTestResult(WKBundleNavigationActionRef action);
WKBundleNodeHandleRef WKBundleNavigationActionCopyFormElement(WKBundleNavigationActionRef action);

#ifdef __cplusplus
}
#endif

#endif
