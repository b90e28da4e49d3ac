/* WebKit2 load errors. */
#ifndef WKError_h
#define WKError_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKErrorGetTypeID(void);
/* The domain of WebKit2's own errors. */
WKStringRef WKErrorCopyWKErrorDomain(void);
WKStringRef WKErrorCopyDomain(WKErrorRef error);
int WKErrorGetErrorCode(WKErrorRef error);
WKURLRef WKErrorCopyFailingURL(WKErrorRef error);
WKStringRef WKErrorCopyLocalizedDescription(WKErrorRef error);

#ifdef __cplusplus
}
#endif

#endif
