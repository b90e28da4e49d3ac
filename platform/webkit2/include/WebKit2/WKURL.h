/* WebKit2 URLs. */
#ifndef WKURL_h
#define WKURL_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKURLGetTypeID(void);
WKURLRef WKURLCreateWithUTF8CString(const char* text);
/* The URL's text as a new string. */
WKStringRef WKURLCopyString(WKURLRef url);

#ifdef __cplusplus
}
#endif

#endif
