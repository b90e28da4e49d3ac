/* WebKit2 injected bundle: groups of pages. */
#ifndef WKBundlePageGroup_h
#define WKBundlePageGroup_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundlePageGroupGetTypeID(void);
WKStringRef WKBundlePageGroupCopyIdentifier(WKBundlePageGroupRef group);

#ifdef __cplusplus
}
#endif

#endif
