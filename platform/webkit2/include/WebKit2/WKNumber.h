/* WebKit2 boxed numbers. */
#ifndef WKNumber_h
#define WKNumber_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKUInt64GetTypeID(void);
/* The caller receives one reference to the new number, by the Create naming rule. */
WKUInt64Ref WKUInt64Create(uint64_t value);
uint64_t WKUInt64GetValue(WKUInt64Ref number);

#ifdef __cplusplus
}
#endif

#endif
