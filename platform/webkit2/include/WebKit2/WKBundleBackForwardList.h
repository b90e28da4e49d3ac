/* WebKit2 injected bundle: a page's back-forward list. Index 0 is the current item, negative
 * indexes go back, positive ones forward; NULL for an index with no item. */
#ifndef WKBundleBackForwardList_h
#define WKBundleBackForwardList_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleBackForwardListGetTypeID(void);
WKBundleBackForwardListItemRef WKBundleBackForwardListCopyItemAtIndex(WKBundleBackForwardListRef list, int index);
unsigned WKBundleBackForwardListGetBackListCount(WKBundleBackForwardListRef list);
unsigned WKBundleBackForwardListGetForwardListCount(WKBundleBackForwardListRef list);
void WKBundleBackForwardListClear(WKBundleBackForwardListRef list);

#ifdef __cplusplus
}
#endif

#endif
