/* WebKit2 arrays. An array holds one reference to each item; a mutable array is an array (its
 * type identifier is the array's) that can grow. Items are borrowed from the array. */
#ifndef WKArray_h
#define WKArray_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKArrayGetTypeID(void);
/* NULL for an index past the end. */
WKTypeRef WKArrayGetItemAtIndex(WKArrayRef array, size_t index);
size_t WKArrayGetSize(WKArrayRef array);

WKMutableArrayRef WKMutableArrayCreate(void);
/* The array retains the item. */
void WKArrayAppendItem(WKMutableArrayRef array, WKTypeRef item);

#ifdef __cplusplus
}
#endif

#endif
