/* WebKit2 injected bundle: items of a back-forward list. */
#ifndef WKBundleBackForwardListItem_h
#define WKBundleBackForwardListItem_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleBackForwardListItemGetTypeID(void);
bool WKBundleBackForwardListItemIsSame(WKBundleBackForwardListItemRef item, WKBundleBackForwardListItemRef other);
WKURLRef WKBundleBackForwardListItemCopyOriginalURL(WKBundleBackForwardListItemRef item);
WKURLRef WKBundleBackForwardListItemCopyURL(WKBundleBackForwardListItemRef item);
WKStringRef WKBundleBackForwardListItemCopyTitle(WKBundleBackForwardListItemRef item);
WKStringRef WKBundleBackForwardListItemCopyTarget(WKBundleBackForwardListItemRef item);
bool WKBundleBackForwardListItemIsTargetItem(WKBundleBackForwardListItemRef item);
bool WKBundleBackForwardListItemIsInPageCache(WKBundleBackForwardListItemRef item);
bool WKBundleBackForwardListItemHasCachedPageExpired(WKBundleBackForwardListItemRef item);
/* An array of the item's child items. */
WKArrayRef WKBundleBackForwardListItemCopyChildren(WKBundleBackForwardListItemRef item);

#ifdef __cplusplus
}
#endif

#endif
