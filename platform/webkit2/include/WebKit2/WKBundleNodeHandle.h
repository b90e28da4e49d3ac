/* WebKit2 injected bundle: handles of DOM nodes. */
#ifndef WKBundleNodeHandle_h
#define WKBundleNodeHandle_h

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBase.h>

#ifdef __cplusplus
extern "C" {
#endif

WKTypeID WKBundleNodeHandleGetTypeID(void);
/* The node whose script object object is, with one reference for the caller; NULL for any other
 * object. */
WKBundleNodeHandleRef WKBundleNodeHandleCreate(JSContextRef context, JSObjectRef object);
WKBundleNodeHandleRef WKBundleNodeHandleCopyDocument(WKBundleNodeHandleRef node);
void WKBundleNodeHandleSetHTMLInputElementValueForUser(WKBundleNodeHandleRef node, WKStringRef value);
bool WKBundleNodeHandleGetHTMLInputElementAutofilled(WKBundleNodeHandleRef node);
void WKBundleNodeHandleSetHTMLInputElementAutofilled(WKBundleNodeHandleRef node, bool filled);
bool WKBundleNodeHandleGetHTMLInputElementLastChangeWasUserEdit(WKBundleNodeHandleRef node);
bool WKBundleNodeHandleGetHTMLTextAreaElementLastChangeWasUserEdit(WKBundleNodeHandleRef node);
/* The result is again a node handle, so calls can be chained up a column; each step adds a
   reference, and the previous handle has to be released. */
WKBundleNodeHandleRef WKBundleNodeHandleCopyHTMLTableCellElementCellAbove(WKBundleNodeHandleRef node);
/* This and the two content frame calls give the caller a reference, whereas
   WKBundleFrameGetParentFrame lends its frame. Code that handles frames from both sources must
   release only the copied ones. */
WKBundleFrameRef WKBundleNodeHandleCopyDocumentFrame(WKBundleNodeHandleRef node);
WKBundleFrameRef WKBundleNodeHandleCopyHTMLFrameElementContentFrame(WKBundleNodeHandleRef node);
WKBundleFrameRef WKBundleNodeHandleCopyHTMLIFrameElementContentFrame(WKBundleNodeHandleRef node);

#ifdef __cplusplus
}
#endif

#endif
