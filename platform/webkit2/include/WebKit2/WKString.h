/* WebKit2 strings: immutable UTF-8 text. */
#ifndef WKString_h
#define WKString_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKStringGetTypeID(void);
/* A new string holding the zero-terminated text; one reference for the caller. */
WKStringRef WKStringCreateWithUTF8CString(const char* text);
/* An upper bound on the UTF-8 size of the text, terminating zero included. */
size_t WKStringGetMaximumUTF8CStringSize(WKStringRef string);
/* Writes at most bufferSize bytes, always zero-terminated when bufferSize > 0; returns the bytes
 * written, terminating zero included (0 when bufferSize is 0). */
size_t WKStringGetUTF8CString(WKStringRef string, char* buffer, size_t bufferSize);

#ifdef __cplusplus
}
#endif

#endif
