/* WebKit2 injected bundle: pages. A page owns its main frame, page group, back-forward list and
 * inspector; the Get functions lend them. */
#ifndef WKBundlePage_h
#define WKBundlePage_h

#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundlePageGetTypeID(void);
bool WKBundlePageCanHandleRequest(WKURLRequestRef request);
void WKBundlePageWillEnterFullScreen(WKBundlePageRef page);
void WKBundlePageDidEnterFullScreen(WKBundlePageRef page);
void WKBundlePageWillExitFullScreen(WKBundlePageRef page);
void WKBundlePageDidExitFullScreen(WKBundlePageRef page);
/* Borrowed, so a caller that needs the group after the page may be gone must take its own
   reference with WKRetain. */
WKBundlePageGroupRef WKBundlePageGetPageGroup(WKBundlePageRef page);
WKBundleFrameRef WKBundlePageGetMainFrame(WKBundlePageRef page);
WKBundleBackForwardListRef WKBundlePageGetBackForwardList(WKBundlePageRef page);
/* Both arguments have the same type, so the compiler accepts them swapped: the page to change
   comes first, its underlay second. */
void WKBundlePageSetUnderlayPage(WKBundlePageRef page, WKBundlePageRef underlay);
bool WKBundlePageHasLocalDataForURL(WKBundlePageRef page, WKURLRef url);
bool WKBundlePageFindString(WKBundlePageRef page, WKStringRef target, unsigned findOptions);
double WKBundlePageGetBackingScaleFactor(WKBundlePageRef page);
void WKBundlePageListenForLayoutMilestones(WKBundlePageRef page, unsigned milestones);
WKBundleInspectorRef WKBundlePageGetInspector(WKBundlePageRef page);
void WKBundlePageStopLoading(WKBundlePageRef page);
void WKBundlePageSetDefersLoading(WKBundlePageRef page, bool defers);
bool WKBundlePageIsEditingCommandEnabled(WKBundlePageRef page, WKStringRef command);
void WKBundlePageClearMainFrameName(WKBundlePageRef page);
void WKBundlePageClose(WKBundlePageRef page);
WKStringRef WKBundlePageCopyRenderTreeExternalRepresentation(WKBundlePageRef page);
/* Command and argument are both strings and can be swapped without a compile error; the command
   comes first. */
void WKBundlePageExecuteEditingCommand(WKBundlePageRef page, WKStringRef command, WKStringRef argument);
double WKBundlePageGetTextZoomFactor(WKBundlePageRef page);
void WKBundlePageSetTextZoomFactor(WKBundlePageRef page, double zoomFactor);
double WKBundlePageGetPageZoomFactor(WKBundlePageRef page);
void WKBundlePageSetPageZoomFactor(WKBundlePageRef page, double zoomFactor);
void WKBundlePageForceRepaint(WKBundlePageRef page);
unsigned long long WKBundlePageGetRenderTreeSize(WKBundlePageRef page);
void WKBundlePageSetPaintedObjectsCounterThreshold(WKBundlePageRef page, unsigned long long threshold);
void WKBundlePageSetTracksRepaints(WKBundlePageRef page, bool tracks);
bool WKBundlePageIsTrackingRepaints(WKBundlePageRef page);
void WKBundlePageResetTrackedRepaints(WKBundlePageRef page);
/* One reference covers the array, and its items are borrowed from it, so read or retain them
   before releasing the array. */
WKArrayRef WKBundlePageCopyTrackedRepaintRects(WKBundlePageRef page);
void WKBundlePageSetComposition(WKBundlePageRef page, WKStringRef text, int from, int length);
bool WKBundlePageHasComposition(WKBundlePageRef page);
void WKBundlePageConfirmComposition(WKBundlePageRef page);
void WKBundlePageConfirmCompositionWithText(WKBundlePageRef page, WKStringRef text);
bool WKBundlePageCanShowMIMEType(WKBundlePageRef page, WKStringRef mimeType);
WKArrayRef WKBundlePageCopyContextMenuItemTitles(WKBundlePageRef page);

/* The page's inspector. */
WKTypeID WKBundleInspectorGetTypeID(void);
/* These repeat the declarations in WKBundleInspector.h. Including both headers compiles only while
   the signatures agree, for example callID as long in each. */
void WKBundleInspectorShow(WKBundleInspectorRef inspector);
void WKBundleInspectorClose(WKBundleInspectorRef inspector);
void WKBundleInspectorEvaluateScriptForTest(WKBundleInspectorRef inspector, long callID, WKStringRef script);
void WKBundleInspectorSetPageProfilingEnabled(WKBundleInspectorRef inspector, bool enabled);

#ifdef __cplusplus
}
#endif

#endif
