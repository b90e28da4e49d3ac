/* WebKit2 URL responses. */
#ifndef WKURLResponse_h
#define WKURLResponse_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKURLResponseGetTypeID(void);
/* The caller owns one reference to the result, as with the other Copy functions here. */
WKURLRef WKURLResponseCopyURL(WKURLResponseRef response);
WKStringRef WKURLResponseCopyMIMEType(WKURLResponseRef response);
/* A plain number named without Get or Copy; nothing has to be released afterwards. */
int WKURLResponseHTTPStatusCode(WKURLResponseRef response);
WKStringRef WKURLResponseCopySuggestedFilename(WKURLResponseRef response);
bool WKURLResponseIsAttachment(WKURLResponseRef response);
/* -1 when the length is not known. */
int64_t WKURLResponseGetExpectedContentLength(WKURLResponseRef response);

#ifdef __cplusplus
}
#endif

#endif
