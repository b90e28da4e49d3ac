/* WebKit2 injected bundle: what lies under a point of a page. */
#ifndef WKBundleHitTestResult_h
#define WKBundleHitTestResult_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleHitTestResultGetTypeID(void);
/* Carries a reference for the caller, unlike the two frames below, which are borrowed: releasing
   one of those would drop a reference that belongs to its owner. */
WKBundleNodeHandleRef WKBundleHitTestResultCopyNodeHandle(WKBundleHitTestResultRef result);
WKBundleFrameRef WKBundleHitTestResultGetFrame(WKBundleHitTestResultRef result);
WKBundleFrameRef WKBundleHitTestResultGetTargetFrame(WKBundleHitTestResultRef result);
/* The four URL getters are separate questions with separate results, so a caller that asks for
   both image and link has two references to release. */
WKURLRef WKBundleHitTestResultCopyAbsoluteImageURL(WKBundleHitTestResultRef result);
WKURLRef WKBundleHitTestResultCopyAbsolutePDFURL(WKBundleHitTestResultRef result);
WKURLRef WKBundleHitTestResultCopyAbsoluteLinkURL(WKBundleHitTestResultRef result);
WKURLRef WKBundleHitTestResultCopyAbsoluteMediaURL(WKBundleHitTestResultRef result);
bool WKBundleHitTestResultGetIsSelected(WKBundleHitTestResultRef result);
WKStringRef WKBundleHitTestResultCopyLinkLabel(WKBundleHitTestResultRef result);
WKStringRef WKBundleHitTestResultCopyLinkTitle(WKBundleHitTestResultRef result);

#ifdef __cplusplus
}
#endif

#endif
