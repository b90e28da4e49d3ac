/* WebKit2 injected bundle: script worlds. */
#ifndef WKBundleScriptWorld_h
#define WKBundleScriptWorld_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The world of the page's own scripts, borrowed. */
WKBundleScriptWorldRef WKBundleScriptWorldNormalWorld(void);

#ifdef __cplusplus
}
#endif

#endif
