// The row lists of Webkit2InjectedBundleApi and the adapters they declare: internal to the library (the
// adapter macros are not installed); the bindings, their tests and benchmarks include it.
//
// Script bindings of the WebKit2 injected bundle's objects: pages, frames, back-forward lists and
// their items, hit-test results, navigation actions, DOM node and range handles, the inspector,
// page groups, script worlds and DOM-window extensions.
//
// registerWebkit2InjectedBundleApi adds twelve classes to the global table of a state, one per
// table below. Each row is one adapter in WrappedForLuabind named after the WebKit2 function it
// calls (WrappedForLuabind::WKBundleFrameCopyURL) and one script function, named after the
// function without its class, first letter lower-cased (copyURL of WKBundleFrame): M rows are
// methods (obj:name()), C rows class functions (Class.name()), WM rows methods whose adapter is
// written out below (the row lists are described in WKAdapters.h). The functions that take or
// return arrays, requests, contexts, objects or values need registerWebkit2SharedApi and
// registerJavaScriptCoreApi on the same state.
#pragma once

#include "libtav/webkit-related/Webkit2InjectedBundleApi.h"

#include "libtav/webkit-related/WKAdapters.h"

#include <WebKit2/WKBundle.h>

#define TAV_WK_BUNDLE_BACK_FORWARD_LIST(M, C, WM, WC) \
    M(WKBundleBackForwardList, CopyItemAtIndex) \
    M(WKBundleBackForwardList, GetBackListCount) \
    M(WKBundleBackForwardList, GetForwardListCount) \
    M(WKBundleBackForwardList, Clear) \
    C(WKBundleBackForwardList, GetTypeID)

#define TAV_WK_BUNDLE_BACK_FORWARD_LIST_ITEM(M, C, WM, WC) \
    M(WKBundleBackForwardListItem, IsSame) \
    M(WKBundleBackForwardListItem, CopyOriginalURL) \
    M(WKBundleBackForwardListItem, CopyURL) \
    M(WKBundleBackForwardListItem, CopyTitle) \
    M(WKBundleBackForwardListItem, CopyTarget) \
    M(WKBundleBackForwardListItem, IsTargetItem) \
    M(WKBundleBackForwardListItem, IsInPageCache) \
    M(WKBundleBackForwardListItem, HasCachedPageExpired) \
    M(WKBundleBackForwardListItem, CopyChildren) \
    C(WKBundleBackForwardListItem, GetTypeID)

#define TAV_WK_BUNDLE_DOM_WINDOW_EXTENSION(M, C, WM, WC) \
    M(WKBundleDOMWindowExtension, GetFrame) \
    M(WKBundleDOMWindowExtension, GetScriptWorld) \
    C(WKBundleDOMWindowExtension, GetTypeID) \
    C(WKBundleDOMWindowExtension, Create)

#define TAV_WK_BUNDLE_FRAME(M, C, WM, WC) \
    M(WKBundleFrame, IsMainFrame) \
    M(WKBundleFrame, GetParentFrame) \
    M(WKBundleFrame, CopyChildFrames) \
    M(WKBundleFrame, CopyName) \
    M(WKBundleFrame, CopyURL) \
    M(WKBundleFrame, CopyProvisionalURL) \
    M(WKBundleFrame, GetFrameLoadState) \
    M(WKBundleFrame, GetJavaScriptContext) \
    M(WKBundleFrame, GetJavaScriptContextForWorld) \
    WM(WKBundleFrame, GetJavaScriptWrapperForNodeForWorld) \
    WM(WKBundleFrame, GetJavaScriptWrapperForRangeForWorld) \
    M(WKBundleFrame, GetPage) \
    M(WKBundleFrame, AllowsFollowingLink) \
    M(WKBundleFrame, HasHorizontalScrollbar) \
    M(WKBundleFrame, HasVerticalScrollbar) \
    M(WKBundleFrame, CopySuggestedFilenameForResourceWithURL) \
    M(WKBundleFrame, CopyMIMETypeForResourceWithURL) \
    M(WKBundleFrame, CopyInnerText) \
    M(WKBundleFrame, CopyCounterValue) \
    M(WKBundleFrame, GetPendingUnloadCount) \
    M(WKBundleFrame, CopyLayerTreeAsText) \
    M(WKBundleFrame, ClearOpener) \
    M(WKBundleFrame, StopLoading) \
    M(WKBundleFrame, ContainsAnyFormElements) \
    M(WKBundleFrame, ContainsAnyFormControls) \
    M(WKBundleFrame, SetTextDirection) \
    M(WKBundleFrame, CallShouldCloseOnWebView) \
    M(WKBundleFrame, HandlesPageScaleGesture) \
    C(WKBundleFrame, GetTypeID) \
    C(WKBundleFrame, ForJavaScriptContext)

#define TAV_WK_BUNDLE_HIT_TEST_RESULT(M, C, WM, WC) \
    M(WKBundleHitTestResult, CopyNodeHandle) \
    M(WKBundleHitTestResult, GetFrame) \
    M(WKBundleHitTestResult, GetTargetFrame) \
    M(WKBundleHitTestResult, CopyAbsoluteImageURL) \
    M(WKBundleHitTestResult, CopyAbsolutePDFURL) \
    M(WKBundleHitTestResult, CopyAbsoluteLinkURL) \
    M(WKBundleHitTestResult, CopyAbsoluteMediaURL) \
    M(WKBundleHitTestResult, GetIsSelected) \
    M(WKBundleHitTestResult, CopyLinkLabel) \
    M(WKBundleHitTestResult, CopyLinkTitle) \
    C(WKBundleHitTestResult, GetTypeID)

#define TAV_WK_BUNDLE_INSPECTOR(M, C, WM, WC) \
    M(WKBundleInspector, Show) \
    M(WKBundleInspector, Close) \
    M(WKBundleInspector, EvaluateScriptForTest) \
    M(WKBundleInspector, SetPageProfilingEnabled) \
    C(WKBundleInspector, GetTypeID)

#define TAV_WK_BUNDLE_NAVIGATION_ACTION(M, C, WM, WC) \
    M(WKBundleNavigationAction, GetNavigationType) \
    M(WKBundleNavigationAction, GetEventModifiers) \
    M(WKBundleNavigationAction, GetEventMouseButton) \
    M(WKBundleNavigationAction, CopyHitTestResult) \
    M(WKBundleNavigationAction, CopyFormElement) \
    C(WKBundleNavigationAction, GetTypeID)

#define TAV_WK_BUNDLE_NODE_HANDLE(M, C, WM, WC) \
    M(WKBundleNodeHandle, CopyDocument) \
    M(WKBundleNodeHandle, SetHTMLInputElementValueForUser) \
    M(WKBundleNodeHandle, GetHTMLInputElementAutofilled) \
    M(WKBundleNodeHandle, SetHTMLInputElementAutofilled) \
    M(WKBundleNodeHandle, GetHTMLInputElementLastChangeWasUserEdit) \
    M(WKBundleNodeHandle, GetHTMLTextAreaElementLastChangeWasUserEdit) \
    M(WKBundleNodeHandle, CopyHTMLTableCellElementCellAbove) \
    M(WKBundleNodeHandle, CopyDocumentFrame) \
    M(WKBundleNodeHandle, CopyHTMLFrameElementContentFrame) \
    M(WKBundleNodeHandle, CopyHTMLIFrameElementContentFrame) \
    C(WKBundleNodeHandle, GetTypeID) \
    C(WKBundleNodeHandle, Create)

#define TAV_WK_BUNDLE_PAGE_GROUP(M, C, WM, WC) \
    M(WKBundlePageGroup, CopyIdentifier) \
    C(WKBundlePageGroup, GetTypeID)

#define TAV_WK_BUNDLE_PAGE(M, C, WM, WC) \
    M(WKBundlePage, WillEnterFullScreen) \
    M(WKBundlePage, DidEnterFullScreen) \
    M(WKBundlePage, WillExitFullScreen) \
    M(WKBundlePage, DidExitFullScreen) \
    M(WKBundlePage, GetPageGroup) \
    M(WKBundlePage, GetMainFrame) \
    M(WKBundlePage, GetBackForwardList) \
    M(WKBundlePage, SetUnderlayPage) \
    M(WKBundlePage, HasLocalDataForURL) \
    M(WKBundlePage, FindString) \
    M(WKBundlePage, GetBackingScaleFactor) \
    M(WKBundlePage, ListenForLayoutMilestones) \
    M(WKBundlePage, GetInspector) \
    M(WKBundlePage, StopLoading) \
    M(WKBundlePage, SetDefersLoading) \
    M(WKBundlePage, IsEditingCommandEnabled) \
    M(WKBundlePage, ClearMainFrameName) \
    M(WKBundlePage, Close) \
    M(WKBundlePage, CopyRenderTreeExternalRepresentation) \
    M(WKBundlePage, ExecuteEditingCommand) \
    M(WKBundlePage, GetTextZoomFactor) \
    M(WKBundlePage, SetTextZoomFactor) \
    M(WKBundlePage, GetPageZoomFactor) \
    M(WKBundlePage, SetPageZoomFactor) \
    M(WKBundlePage, ForceRepaint) \
    M(WKBundlePage, GetRenderTreeSize) \
    M(WKBundlePage, SetPaintedObjectsCounterThreshold) \
    M(WKBundlePage, SetTracksRepaints) \
    M(WKBundlePage, IsTrackingRepaints) \
    M(WKBundlePage, ResetTrackedRepaints) \
    M(WKBundlePage, CopyTrackedRepaintRects) \
    M(WKBundlePage, SetComposition) \
    M(WKBundlePage, HasComposition) \
    M(WKBundlePage, ConfirmComposition) \
    M(WKBundlePage, ConfirmCompositionWithText) \
    M(WKBundlePage, CanShowMIMEType) \
    M(WKBundlePage, CopyContextMenuItemTitles) \
    C(WKBundlePage, GetTypeID) \
    C(WKBundlePage, CanHandleRequest)

#define TAV_WK_BUNDLE_RANGE_HANDLE(M, C, WM, WC) \
    C(WKBundleRangeHandle, GetTypeID) \
    C(WKBundleRangeHandle, Create)

#define TAV_WK_BUNDLE_SCRIPT_WORLD(M, C, WM, WC) \
    M(WKBundleScriptWorld, ClearWrappers) \
    C(WKBundleScriptWorld, GetTypeID) \
    C(WKBundleScriptWorld, CreateWorld) \
    C(WKBundleScriptWorld, NormalWorld)

// X(Class, Handle, TABLE) for the twelve classes, in the order they are registered.
#define TAV_WK_BUNDLE_CLASSES(X) \
    X(WKBundleBackForwardList, WebKit::WKRetainPtr<WKBundleBackForwardListRef>, TAV_WK_BUNDLE_BACK_FORWARD_LIST) \
    X(WKBundleBackForwardListItem, WebKit::WKRetainPtr<WKBundleBackForwardListItemRef>, \
      TAV_WK_BUNDLE_BACK_FORWARD_LIST_ITEM) \
    X(WKBundleDOMWindowExtension, WebKit::WKRetainPtr<WKBundleDOMWindowExtensionRef>, \
      TAV_WK_BUNDLE_DOM_WINDOW_EXTENSION) \
    X(WKBundleFrame, WebKit::WKRetainPtr<WKBundleFrameRef>, TAV_WK_BUNDLE_FRAME) \
    X(WKBundleHitTestResult, WebKit::WKRetainPtr<WKBundleHitTestResultRef>, TAV_WK_BUNDLE_HIT_TEST_RESULT) \
    X(WKBundleInspector, WebKit::WKRetainPtr<WKBundleInspectorRef>, TAV_WK_BUNDLE_INSPECTOR) \
    X(WKBundleNavigationAction, WebKit::WKRetainPtr<WKBundleNavigationActionRef>, TAV_WK_BUNDLE_NAVIGATION_ACTION) \
    X(WKBundleNodeHandle, WebKit::WKRetainPtr<WKBundleNodeHandleRef>, TAV_WK_BUNDLE_NODE_HANDLE) \
    X(WKBundlePageGroup, WebKit::WKRetainPtr<WKBundlePageGroupRef>, TAV_WK_BUNDLE_PAGE_GROUP) \
    X(WKBundlePage, WebKit::WKRetainPtr<WKBundlePageRef>, TAV_WK_BUNDLE_PAGE) \
    X(WKBundleRangeHandle, WebKit::WKRetainPtr<WKBundleRangeHandleRef>, TAV_WK_BUNDLE_RANGE_HANDLE) \
    X(WKBundleScriptWorld, WebKit::WKRetainPtr<WKBundleScriptWorldRef>, TAV_WK_BUNDLE_SCRIPT_WORLD)

namespace WrappedForLuabind {

TAV_WK_BUNDLE_CLASSES(TAV_WK_CLASS_ADAPTERS)

// A wrapper is a JavaScript value, which a handle keeps alive only with the context it belongs
// to: these also ask the frame for its context in the same world and build the handle with it.
// nil for NULL.
WebKit::WKRetainPtr<JSValueRef>
WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WebKit::WKRetainPtr<WKBundleFrameRef> frame,
                                                 WebKit::WKRetainPtr<WKBundleNodeHandleRef> node,
                                                 WebKit::WKRetainPtr<WKBundleScriptWorldRef> world);
WebKit::WKRetainPtr<JSValueRef>
WKBundleFrameGetJavaScriptWrapperForRangeForWorld(WebKit::WKRetainPtr<WKBundleFrameRef> frame,
                                                  WebKit::WKRetainPtr<WKBundleRangeHandleRef> range,
                                                  WebKit::WKRetainPtr<WKBundleScriptWorldRef> world);

}  // namespace WrappedForLuabind
