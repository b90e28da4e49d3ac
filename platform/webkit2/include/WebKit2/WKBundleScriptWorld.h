/* WebKit2 injected bundle: script worlds. Each world sees its own script objects of the same
 * nodes. */
#ifndef WKBundleScriptWorld_h
#define WKBundleScriptWorld_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleScriptWorldGetTypeID(void);
WKBundleScriptWorldRef WKBundleScriptWorldCreateWorld(void);
/* The world of the page's own scripts, one for the process, borrowed. */
WKBundleScriptWorldRef WKBundleScriptWorldNormalWorld(void);
void WKBundleScriptWorldClearWrappers(WKBundleScriptWorldRef world);

#ifdef __cplusplus
}
#endif

#endif
