/* WebKit2 URL requests. A request does not change; the CopyAnd functions derive a new one. */
#ifndef WKURLRequest_h
#define WKURLRequest_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKURLRequestGetTypeID(void);
WKURLRequestRef WKURLRequestCreateWithWKURL(WKURLRef url);
WKURLRef WKURLRequestCopyURL(WKURLRequestRef request);
WKURLRef WKURLRequestCopyFirstPartyForCookies(WKURLRequestRef request);
WKStringRef WKURLRequestCopyHTTPMethod(WKURLRequestRef request);
WKURLRequestRef WKURLRequestCopyAndChangeURL(WKURLRequestRef request, WKURLRef url);
WKURLRequestRef WKURLRequestCopyAndSetHeader(WKURLRequestRef request, WKStringRef name, WKStringRef value);
/* The header's value, borrowed from the request; NULL when the request does not carry it. */
WKStringRef WKURLRequestGetHeader(WKURLRequestRef request, WKStringRef name);
void WKURLRequestSetDefaultTimeoutInterval(double seconds);

#ifdef __cplusplus
}
#endif

#endif
