// The injected-bundle objects: pages, frames, back-forward lists and items, hit-test results,
// navigation actions, node and range handles, the inspector, page groups, script worlds and
// DOM-window extensions. One row per function over the shapes of Shapes.h; the script side
// (contexts, wrappers and the maps back to their owners) is in BundleModel.cpp.
#include "Bundle.h"

#include <WebKit2/WKBundle.h>

#include <string>

using namespace standin;

namespace {

// Holds the world argument to the script-world type, with fn naming the API function on whose
// behalf it is checked. The result goes straight on to contextFor or wrapperFor, which tell worlds
// apart by their serial.
Object* worldOf(WKBundleScriptWorldRef world, const char* fn)
{
    return checked(world, Type::BundleScriptWorld, fn);
}

// Shared body of the node and range wrapper calls; Handle decides, through TypeOf, which type the
// handle is checked against. The caller passes its own __func__ as fn, because __func__ in here
// would name this template and not the API function.
template <typename Handle>
JSValueRef wrapper(const char* fn, WKBundleFrameRef frame, Handle handle, WKBundleScriptWorldRef world)
{
    Call c(fn);
    noteAll(c, frame, handle, world);
    Object* f = checked(frame, Type::BundleFrame, fn);
    Object* h = checked(handle, TypeOf<Handle>::value, fn);
    Object* w = worldOf(world, fn);
    // The null answer comes after the three checks, so the frame, handle and world are looked at
    // even in a call that is to answer NULL. wrapperFor is then not reached, and no context or
    // wrapper gets made.
    if (c.answersNull())
        return nullptr;
    return wrapperFor(f, h, w);
}

// Finds the handle behind a script object for the two Create functions. R fixes both the result
// and the type looked for, so a range's wrapper given to WKBundleNodeHandleCreate yields NULL. The
// context is only noted: the lookup goes by the object's address alone, whichever context it was
// made in.
template <typename R> R handleForWrapper(const char* fn, JSContextRef context, JSObjectRef object)
{
    Call c(fn);
    noteAll(c, context, object);
    if (c.answersNull())
        return nullptr;
    Object* o = handleFor(object, TypeOf<R>::value);
    if (o)
        retain(o);  // a Create result: one reference for the caller
    return as<R>(o);
}

}  // namespace

extern "C" {

// ---- back-forward lists and items ----

WKTypeID WKBundleBackForwardListGetTypeID(void)
{
    // __func__ is the name of the enclosing function, so a row passes on its API name without
    // spelling it out. A body moved into a helper has to take that name as a parameter instead.
    return typeIdentifier(__func__, Type::BundleBackForwardList);
}
// The index becomes part of the field name: 0 asks for "ItemAtIndex:0" and -1 for
// "ItemAtIndex:-1", with no range check here against the two counts. The temporary string lives to
// the end of the full expression, so its c_str() stays valid throughout the call. The caller owns
// a reference to the result.
WKBundleBackForwardListItemRef WKBundleBackForwardListCopyItemAtIndex(WKBundleBackForwardListRef l, int index)
{
    return copyObject<WKBundleBackForwardListItemRef>(__func__, l, ("ItemAtIndex:" + std::to_string(index)).c_str(),
                                                      index);
}
// Asked for under a name of its own and not counted from the ItemAtIndex fields, so whoever sets
// up a list has to keep counts and items in step.
unsigned WKBundleBackForwardListGetBackListCount(WKBundleBackForwardListRef l)
{
    return getValue<unsigned>(__func__, l, "BackListCount");
}
unsigned WKBundleBackForwardListGetForwardListCount(WKBundleBackForwardListRef l)
{
    return getValue<unsigned>(__func__, l, "ForwardListCount");
}
void WKBundleBackForwardListClear(WKBundleBackForwardListRef l)
{
    action(__func__, l);
}

WKTypeID WKBundleBackForwardListItemGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleBackForwardListItem);
}
// Compares identity, not content: two items with the same URL and title are different unless both
// arguments are one object. action receives both arguments before other is checked.
bool WKBundleBackForwardListItemIsSame(WKBundleBackForwardListItemRef i, WKBundleBackForwardListItemRef other)
{
    action(__func__, i, other);
    return as<Object*>(i) == checked(other, Type::BundleBackForwardListItem, __func__);
}
WKURLRef WKBundleBackForwardListItemCopyOriginalURL(WKBundleBackForwardListItemRef i)
{
    return copyText<WKURLRef>(__func__, i, "OriginalURL");
}
WKURLRef WKBundleBackForwardListItemCopyURL(WKBundleBackForwardListItemRef i)
{
    return copyText<WKURLRef>(__func__, i, "URL");
}
WKStringRef WKBundleBackForwardListItemCopyTitle(WKBundleBackForwardListItemRef i)
{
    return copyText<WKStringRef>(__func__, i, "Title");
}
WKStringRef WKBundleBackForwardListItemCopyTarget(WKBundleBackForwardListItemRef i)
{
    return copyText<WKStringRef>(__func__, i, "Target");
}
bool WKBundleBackForwardListItemIsTargetItem(WKBundleBackForwardListItemRef i)
{
    return getValue<bool>(__func__, i, "IsTargetItem");
}
bool WKBundleBackForwardListItemIsInPageCache(WKBundleBackForwardListItemRef i)
{
    return getValue<bool>(__func__, i, "IsInPageCache");
}
bool WKBundleBackForwardListItemHasCachedPageExpired(WKBundleBackForwardListItemRef i)
{
    return getValue<bool>(__func__, i, "HasCachedPageExpired");
}
WKArrayRef WKBundleBackForwardListItemCopyChildren(WKBundleBackForwardListItemRef i)
{
    return copyObject<WKArrayRef>(__func__, i, "Children");
}

// ---- DOM-window extensions ----

WKTypeID WKBundleDOMWindowExtensionGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleDOMWindowExtension);
}
// Ties a frame to a world in a new object, whose first reference goes to the caller. Both
// arguments are checked before the null answer is considered, and nothing is made when the answer
// is NULL.
WKBundleDOMWindowExtensionRef WKBundleDOMWindowExtensionCreate(WKBundleFrameRef frame, WKBundleScriptWorldRef world)
{
    Call c(__func__);
    noteAll(c, frame, world);
    Object* f = checked(frame, Type::BundleFrame, __func__);
    Object* w = checked(world, Type::BundleScriptWorld, __func__);
    if (c.answersNull())
        return nullptr;
    Object* extension = make(Type::BundleDOMWindowExtension);
    storeField(extension, "Frame", link(f));  // the frame does not live on for its extensions
    // Unlike the frame, the world goes in through setObject, which keeps a reference of its own;
    // createPage relies on the same when it releases its parts right after storing them.
    setObject(extension, "ScriptWorld", w);
    return as<WKBundleDOMWindowExtensionRef>(extension);
}
// Borrowed, and the extension itself holds just a link, so a caller who needs the frame for longer
// must retain it.
WKBundleFrameRef WKBundleDOMWindowExtensionGetFrame(WKBundleDOMWindowExtensionRef e)
{
    return getObject<WKBundleFrameRef>(__func__, e, "Frame");
}
WKBundleScriptWorldRef WKBundleDOMWindowExtensionGetScriptWorld(WKBundleDOMWindowExtensionRef e)
{
    return getObject<WKBundleScriptWorldRef>(__func__, e, "ScriptWorld");
}

// ---- frames ----

WKTypeID WKBundleFrameGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleFrame);
}
// createPage sets this field to true on the frame it makes; appendChildFrame does not set it on
// the children.
bool WKBundleFrameIsMainFrame(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "IsMainFrame");
}
// Reads the link that appendChildFrame stores in a child. The main frame from createPage gets no
// such field. The result is borrowed.
WKBundleFrameRef WKBundleFrameGetParentFrame(WKBundleFrameRef f)
{
    return getObject<WKBundleFrameRef>(__func__, f, "ParentFrame");
}
// appendChildFrame makes this array with the first child and appends to it afterwards, so children
// stand in the order they were added and a frame without any has no such field. The caller
// releases the result.
WKArrayRef WKBundleFrameCopyChildFrames(WKBundleFrameRef f)
{
    return copyObject<WKArrayRef>(__func__, f, "ChildFrames");
}
WKStringRef WKBundleFrameCopyName(WKBundleFrameRef f)
{
    return copyText<WKStringRef>(__func__, f, "Name");
}
WKURLRef WKBundleFrameCopyURL(WKBundleFrameRef f)
{
    return copyText<WKURLRef>(__func__, f, "URL");
}
WKURLRef WKBundleFrameCopyProvisionalURL(WKBundleFrameRef f)
{
    return copyText<WKURLRef>(__func__, f, "ProvisionalURL");
}
unsigned WKBundleFrameGetFrameLoadState(WKBundleFrameRef f)
{
    return getValue<unsigned>(__func__, f, "FrameLoadState");
}

// The null world makes contextFor use the field "JavaScriptContext", the same one the normal world
// maps to. This call therefore gives the same context as the ForWorld variant does for the normal
// world, without making that world. The context is the frame's own reference, borrowed by the
// caller.
JSGlobalContextRef WKBundleFrameGetJavaScriptContext(WKBundleFrameRef frame)
{
    Call c(__func__);
    noteAll(c, frame);
    Object* f = checked(frame, Type::BundleFrame, __func__);
    return c.answersNull() ? nullptr : contextFor(f, nullptr);
}
// A world other than the normal one has a field of its own in the frame, named after its serial,
// so the same frame and world lead to the same context while that field stays.
JSGlobalContextRef WKBundleFrameGetJavaScriptContextForWorld(WKBundleFrameRef frame, WKBundleScriptWorldRef world)
{
    Call c(__func__);
    noteAll(c, frame, world);
    Object* f = checked(frame, Type::BundleFrame, __func__);
    Object* w = worldOf(world, __func__);
    return c.answersNull() ? nullptr : contextFor(f, w);
}
// The node and range variants differ just in the handle's type, from which the template is
// deduced.
JSValueRef WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WKBundleFrameRef f, WKBundleNodeHandleRef n,
                                                            WKBundleScriptWorldRef w)
{
    return wrapper(__func__, f, n, w);
}
JSValueRef WKBundleFrameGetJavaScriptWrapperForRangeForWorld(WKBundleFrameRef f, WKBundleRangeHandleRef r,
                                                             WKBundleScriptWorldRef w)
{
    return wrapper(__func__, f, r, w);
}

// A link set by createPage and handed down by appendChildFrame, so a frame at any depth names the
// same page without keeping it alive.
WKBundlePageRef WKBundleFrameGetPage(WKBundleFrameRef f)
{
    return getObject<WKBundlePageRef>(__func__, f, "Page");
}
// The URL travels as an argument and is not part of the field name, unlike the index in
// WKBundleBackForwardListCopyItemAtIndex; the name asked for is the same whatever the URL.
bool WKBundleFrameAllowsFollowingLink(WKBundleFrameRef f, WKURLRef u)
{
    return getValue<bool>(__func__, f, "AllowsFollowingLink", u);
}
bool WKBundleFrameHasHorizontalScrollbar(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "HasHorizontalScrollbar");
}
bool WKBundleFrameHasVerticalScrollbar(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "HasVerticalScrollbar");
}
WKStringRef WKBundleFrameCopySuggestedFilenameForResourceWithURL(WKBundleFrameRef f, WKURLRef u)
{
    return copyText<WKStringRef>(__func__, f, "SuggestedFilenameForResourceWithURL", u);
}
WKStringRef WKBundleFrameCopyMIMETypeForResourceWithURL(WKBundleFrameRef f, WKURLRef u)
{
    return copyText<WKStringRef>(__func__, f, "MIMETypeForResourceWithURL", u);
}
WKStringRef WKBundleFrameCopyInnerText(WKBundleFrameRef f)
{
    return copyText<WKStringRef>(__func__, f, "InnerText");
}
// The element is a script object, not a WebKit2 one. The note overloads in Bundle.h are what let
// it pass as an argument here; they write it down as an address.
WKStringRef WKBundleFrameCopyCounterValue(WKBundleFrameRef f, JSObjectRef e)
{
    return copyText<WKStringRef>(__func__, f, "CounterValue", e);
}
unsigned WKBundleFrameGetPendingUnloadCount(WKBundleFrameRef f)
{
    return getValue<unsigned>(__func__, f, "PendingUnloadCount");
}
WKStringRef WKBundleFrameCopyLayerTreeAsText(WKBundleFrameRef f)
{
    return copyText<WKStringRef>(__func__, f, "LayerTreeAsText");
}
void WKBundleFrameClearOpener(WKBundleFrameRef f)
{
    action(__func__, f);
}
void WKBundleFrameStopLoading(WKBundleFrameRef f)
{
    action(__func__, f);
}
bool WKBundleFrameContainsAnyFormElements(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "ContainsAnyFormElements");
}
bool WKBundleFrameContainsAnyFormControls(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "ContainsAnyFormControls");
}
void WKBundleFrameSetTextDirection(WKBundleFrameRef f, WKStringRef d)
{
    setValue(__func__, f, "TextDirection", d);
}
// Answered as a value like the neighbouring questions; this body runs no unload handler itself.
bool WKBundleFrameCallShouldCloseOnWebView(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "CallShouldCloseOnWebView");
}
bool WKBundleFrameHandlesPageScaleGesture(WKBundleFrameRef f)
{
    return getValue<bool>(__func__, f, "HandlesPageScaleGesture");
}

// The frame is borrowed, so there is no retain here, in contrast to handleForWrapper. The context
// is a JavaScriptCore object and has no WebKit2 type to check; frameFor answers NULL for one it
// does not know.
WKBundleFrameRef WKBundleFrameForJavaScriptContext(JSContextRef context)
{
    Call c(__func__);
    noteAll(c, context);
    return c.answersNull() ? nullptr : as<WKBundleFrameRef>(frameFor(context));
}

// ---- hit-test results ----

WKTypeID WKBundleHitTestResultGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleHitTestResult);
}
// A Copy result, so the caller releases the node handle, while the two frame functions below are
// Get results and lend theirs.
WKBundleNodeHandleRef WKBundleHitTestResultCopyNodeHandle(WKBundleHitTestResultRef r)
{
    return copyObject<WKBundleNodeHandleRef>(__func__, r, "NodeHandle");
}
WKBundleFrameRef WKBundleHitTestResultGetFrame(WKBundleHitTestResultRef r)
{
    return getObject<WKBundleFrameRef>(__func__, r, "Frame");
}
WKBundleFrameRef WKBundleHitTestResultGetTargetFrame(WKBundleHitTestResultRef r)
{
    return getObject<WKBundleFrameRef>(__func__, r, "TargetFrame");
}
// Image, PDF, link and media URLs are four separate fields, so one result can carry several: an
// image inside a link can have both an image and a link URL.
WKURLRef WKBundleHitTestResultCopyAbsoluteImageURL(WKBundleHitTestResultRef r)
{
    return copyText<WKURLRef>(__func__, r, "AbsoluteImageURL");
}
WKURLRef WKBundleHitTestResultCopyAbsolutePDFURL(WKBundleHitTestResultRef r)
{
    return copyText<WKURLRef>(__func__, r, "AbsolutePDFURL");
}
WKURLRef WKBundleHitTestResultCopyAbsoluteLinkURL(WKBundleHitTestResultRef r)
{
    return copyText<WKURLRef>(__func__, r, "AbsoluteLinkURL");
}
WKURLRef WKBundleHitTestResultCopyAbsoluteMediaURL(WKBundleHitTestResultRef r)
{
    return copyText<WKURLRef>(__func__, r, "AbsoluteMediaURL");
}
bool WKBundleHitTestResultGetIsSelected(WKBundleHitTestResultRef r)
{
    return getValue<bool>(__func__, r, "IsSelected");
}
WKStringRef WKBundleHitTestResultCopyLinkLabel(WKBundleHitTestResultRef r)
{
    return copyText<WKStringRef>(__func__, r, "LinkLabel");
}
WKStringRef WKBundleHitTestResultCopyLinkTitle(WKBundleHitTestResultRef r)
{
    return copyText<WKStringRef>(__func__, r, "LinkTitle");
}

// ---- inspector ----

WKTypeID WKBundleInspectorGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleInspector);
}
void WKBundleInspectorShow(WKBundleInspectorRef i)
{
    action(__func__, i);
}
void WKBundleInspectorClose(WKBundleInspectorRef i)
{
    action(__func__, i);
}
// The call number and the script text are handed on as they are; this body evaluates nothing.
void WKBundleInspectorEvaluateScriptForTest(WKBundleInspectorRef i, long callID, WKStringRef s)
{
    action(__func__, i, callID, s);
}
void WKBundleInspectorSetPageProfilingEnabled(WKBundleInspectorRef i, bool on)
{
    setValue(__func__, i, "PageProfilingEnabled", on);
}

// ---- navigation actions ----

WKTypeID WKBundleNavigationActionGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleNavigationAction);
}
unsigned WKBundleNavigationActionGetNavigationType(WKBundleNavigationActionRef a)
{
    return getValue<unsigned>(__func__, a, "NavigationType");
}
unsigned WKBundleNavigationActionGetEventModifiers(WKBundleNavigationActionRef a)
{
    return getValue<unsigned>(__func__, a, "EventModifiers");
}
int WKBundleNavigationActionGetEventMouseButton(WKBundleNavigationActionRef a)
{
    return getValue<int>(__func__, a, "EventMouseButton");
}
// The caller owns the returned hit-test result and releases it; the form element below follows the
// same rule.
WKBundleHitTestResultRef WKBundleNavigationActionCopyHitTestResult(WKBundleNavigationActionRef a)
{
    return copyObject<WKBundleHitTestResultRef>(__func__, a, "HitTestResult");
}
WKBundleNodeHandleRef WKBundleNavigationActionCopyFormElement(WKBundleNavigationActionRef a)
{
    return copyObject<WKBundleNodeHandleRef>(__func__, a, "FormElement");
}

// ---- node and range handles ----

WKTypeID WKBundleNodeHandleGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleNodeHandle);
}
// The reverse of WKBundleFrameGetJavaScriptWrapperForNodeForWorld: an object obtained there leads
// back to its node here, with a new reference at each successful call. Objects that did not come
// from a live node's wrapper give NULL.
WKBundleNodeHandleRef WKBundleNodeHandleCreate(JSContextRef c, JSObjectRef o)
{
    return handleForWrapper<WKBundleNodeHandleRef>(__func__, c, o);
}
WKBundleNodeHandleRef WKBundleNodeHandleCopyDocument(WKBundleNodeHandleRef n)
{
    return copyObject<WKBundleNodeHandleRef>(__func__, n, "Document");
}
// Goes in under its own name, apart from the "value" field that makeWrapper copies into script
// objects. A wrapper that already exists is not touched here.
void WKBundleNodeHandleSetHTMLInputElementValueForUser(WKBundleNodeHandleRef n, WKStringRef v)
{
    setValue(__func__, n, "HTMLInputElementValueForUser", v);
}
// Uses the same field name as the setter below; the two strings have to stay equal for a value set
// to be read back.
bool WKBundleNodeHandleGetHTMLInputElementAutofilled(WKBundleNodeHandleRef n)
{
    return getValue<bool>(__func__, n, "HTMLInputElementAutofilled");
}
void WKBundleNodeHandleSetHTMLInputElementAutofilled(WKBundleNodeHandleRef n, bool on)
{
    setValue(__func__, n, "HTMLInputElementAutofilled", on);
}
// Input and text-area elements have separate fields for this question, so setting up one does not
// answer the other.
bool WKBundleNodeHandleGetHTMLInputElementLastChangeWasUserEdit(WKBundleNodeHandleRef n)
{
    return getValue<bool>(__func__, n, "HTMLInputElementLastChangeWasUserEdit");
}
bool WKBundleNodeHandleGetHTMLTextAreaElementLastChangeWasUserEdit(WKBundleNodeHandleRef n)
{
    return getValue<bool>(__func__, n, "HTMLTextAreaElementLastChangeWasUserEdit");
}
WKBundleNodeHandleRef WKBundleNodeHandleCopyHTMLTableCellElementCellAbove(WKBundleNodeHandleRef n)
{
    return copyObject<WKBundleNodeHandleRef>(__func__, n, "HTMLTableCellElementCellAbove");
}
// A frame returned by a Copy function: here the caller must release it, although the frames from
// WKBundleFrame and WKBundlePage functions are lent.
WKBundleFrameRef WKBundleNodeHandleCopyDocumentFrame(WKBundleNodeHandleRef n)
{
    return copyObject<WKBundleFrameRef>(__func__, n, "DocumentFrame");
}
// Frame and iframe elements are asked about under different names, and the node's tag is not
// consulted to choose between them.
WKBundleFrameRef WKBundleNodeHandleCopyHTMLFrameElementContentFrame(WKBundleNodeHandleRef n)
{
    return copyObject<WKBundleFrameRef>(__func__, n, "HTMLFrameElementContentFrame");
}
WKBundleFrameRef WKBundleNodeHandleCopyHTMLIFrameElementContentFrame(WKBundleNodeHandleRef n)
{
    return copyObject<WKBundleFrameRef>(__func__, n, "HTMLIFrameElementContentFrame");
}

WKTypeID WKBundleRangeHandleGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleRangeHandle);
}
WKBundleRangeHandleRef WKBundleRangeHandleCreate(JSContextRef c, JSObjectRef o)
{
    return handleForWrapper<WKBundleRangeHandleRef>(__func__, c, o);
}

// ---- page groups and pages ----

WKTypeID WKBundlePageGroupGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundlePageGroup);
}
WKStringRef WKBundlePageGroupCopyIdentifier(WKBundlePageGroupRef g)
{
    return copyText<WKStringRef>(__func__, g, "Identifier");
}

WKTypeID WKBundlePageGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundlePage);
}
// There is no page argument, so the value is asked of the null object, the same owner under which
// normalWorld keeps its process-wide field.
bool WKBundlePageCanHandleRequest(WKURLRequestRef r)
{
    return getValue<bool>(__func__, nullptr, "CanHandleRequest", r);
}
// The four full-screen steps are independent calls: no state is kept in them, and their order is
// not enforced here.
void WKBundlePageWillEnterFullScreen(WKBundlePageRef p)
{
    action(__func__, p);
}
void WKBundlePageDidEnterFullScreen(WKBundlePageRef p)
{
    action(__func__, p);
}
void WKBundlePageWillExitFullScreen(WKBundlePageRef p)
{
    action(__func__, p);
}
void WKBundlePageDidExitFullScreen(WKBundlePageRef p)
{
    action(__func__, p);
}
// This group, the main frame, the back-forward list and the inspector are the parts that
// createPage makes and stores. The page keeps the references; callers borrow them and retain what
// they need beyond the page.
WKBundlePageGroupRef WKBundlePageGetPageGroup(WKBundlePageRef p)
{
    return getObject<WKBundlePageGroupRef>(__func__, p, "PageGroup");
}
WKBundleFrameRef WKBundlePageGetMainFrame(WKBundlePageRef p)
{
    return getObject<WKBundleFrameRef>(__func__, p, "MainFrame");
}
WKBundleBackForwardListRef WKBundlePageGetBackForwardList(WKBundlePageRef p)
{
    return getObject<WKBundleBackForwardListRef>(__func__, p, "BackForwardList");
}
// The underlay may be NULL, which checkedOrNull admits and which replaces an earlier link; p
// itself has to be a page.
void WKBundlePageSetUnderlayPage(WKBundlePageRef p, WKBundlePageRef underlay)
{
    action(__func__, p, underlay);
    // A link: a page may underlay itself, and pages must not keep each other alive.
    storeField(checked(p, Type::BundlePage, __func__), "UnderlayPage",
               link(checkedOrNull(underlay, Type::BundlePage, __func__)));
}
bool WKBundlePageHasLocalDataForURL(WKBundlePageRef p, WKURLRef u)
{
    return getValue<bool>(__func__, p, "HasLocalDataForURL", u);
}
// Neither the text nor the option value is interpreted here; no search takes place in this body,
// both are arguments beside the "FindString" name.
bool WKBundlePageFindString(WKBundlePageRef p, WKStringRef s, unsigned options)
{
    return getValue<bool>(__func__, p, "FindString", s, options);
}
double WKBundlePageGetBackingScaleFactor(WKBundlePageRef p)
{
    return getValue<double>(__func__, p, "BackingScaleFactor");
}
// The value goes in whole under "LayoutMilestones"; this body does not merge it with one given
// earlier.
void WKBundlePageListenForLayoutMilestones(WKBundlePageRef p, unsigned m)
{
    setValue(__func__, p, "LayoutMilestones", m);
}
WKBundleInspectorRef WKBundlePageGetInspector(WKBundlePageRef p)
{
    return getObject<WKBundleInspectorRef>(__func__, p, "Inspector");
}
void WKBundlePageStopLoading(WKBundlePageRef p)
{
    action(__func__, p);
}
void WKBundlePageSetDefersLoading(WKBundlePageRef p, bool defers)
{
    setValue(__func__, p, "DefersLoading", defers);
}
bool WKBundlePageIsEditingCommandEnabled(WKBundlePageRef p, WKStringRef c)
{
    return getValue<bool>(__func__, p, "IsEditingCommandEnabled", c);
}
void WKBundlePageClearMainFrameName(WKBundlePageRef p)
{
    action(__func__, p);
}
// The body gives up no reference: whoever holds the page still has to release it after closing.
void WKBundlePageClose(WKBundlePageRef p)
{
    action(__func__, p);
}
WKStringRef WKBundlePageCopyRenderTreeExternalRepresentation(WKBundlePageRef p)
{
    return copyText<WKStringRef>(__func__, p, "RenderTreeExternalRepresentation");
}
void WKBundlePageExecuteEditingCommand(WKBundlePageRef p, WKStringRef c, WKStringRef a)
{
    action(__func__, p, c, a);
}
// Text zoom and page zoom are kept under separate names, so changing one leaves the other alone.
// The setters pass the factor on unclamped, zero and negative values included.
double WKBundlePageGetTextZoomFactor(WKBundlePageRef p)
{
    return getValue<double>(__func__, p, "TextZoomFactor");
}
void WKBundlePageSetTextZoomFactor(WKBundlePageRef p, double z)
{
    setValue(__func__, p, "TextZoomFactor", z);
}
double WKBundlePageGetPageZoomFactor(WKBundlePageRef p)
{
    return getValue<double>(__func__, p, "PageZoomFactor");
}
void WKBundlePageSetPageZoomFactor(WKBundlePageRef p, double z)
{
    setValue(__func__, p, "PageZoomFactor", z);
}
void WKBundlePageForceRepaint(WKBundlePageRef p)
{
    action(__func__, p);
}
unsigned long long WKBundlePageGetRenderTreeSize(WKBundlePageRef p)
{
    return getValue<unsigned long long>(__func__, p, "RenderTreeSize");
}
void WKBundlePageSetPaintedObjectsCounterThreshold(WKBundlePageRef p, unsigned long long t)
{
    setValue(__func__, p, "PaintedObjectsCounterThreshold", t);
}
// Named after the question and not after this setter, so that WKBundlePageIsTrackingRepaints reads
// back what is set here.
void WKBundlePageSetTracksRepaints(WKBundlePageRef p, bool on)
{
    setValue(__func__, p, "IsTrackingRepaints", on);
}
bool WKBundlePageIsTrackingRepaints(WKBundlePageRef p)
{
    return getValue<bool>(__func__, p, "IsTrackingRepaints");
}
void WKBundlePageResetTrackedRepaints(WKBundlePageRef p)
{
    action(__func__, p);
}
WKArrayRef WKBundlePageCopyTrackedRepaintRects(WKBundlePageRef p)
{
    return copyObject<WKArrayRef>(__func__, p, "TrackedRepaintRects");
}
// Any call marks the page as having a composition, even with empty text, since text and range are
// passed on but not looked at. The mark stays until one of the two confirm functions clears it.
void WKBundlePageSetComposition(WKBundlePageRef p, WKStringRef text, int from, int length)
{
    action(__func__, p, text, from, length);
    setBool(p, "HasComposition", true);
}
bool WKBundlePageHasComposition(WKBundlePageRef p)
{
    return getValue<bool>(__func__, p, "HasComposition");
}
// Clears the mark whether or not a composition was begun, so a repeated confirm is harmless to the
// state.
void WKBundlePageConfirmComposition(WKBundlePageRef p)
{
    action(__func__, p);
    setBool(p, "HasComposition", false);
}
// The replacement text goes to the action alone; the effect on the composition mark is the same as
// without text.
void WKBundlePageConfirmCompositionWithText(WKBundlePageRef p, WKStringRef text)
{
    action(__func__, p, text);
    setBool(p, "HasComposition", false);
}
bool WKBundlePageCanShowMIMEType(WKBundlePageRef p, WKStringRef t)
{
    return getValue<bool>(__func__, p, "CanShowMIMEType", t);
}
WKArrayRef WKBundlePageCopyContextMenuItemTitles(WKBundlePageRef p)
{
    return copyObject<WKArrayRef>(__func__, p, "ContextMenuItemTitles");
}

// ---- script worlds ----

WKTypeID WKBundleScriptWorldGetTypeID(void)
{
    return typeIdentifier(__func__, Type::BundleScriptWorld);
}
// The new world brings its own serial, from which contextField derives the field that keeps its
// contexts apart from those of other worlds. The caller owns the first reference.
WKBundleScriptWorldRef WKBundleScriptWorldCreateWorld(void)
{
    Call c(__func__);
    return c.answersNull() ? nullptr : as<WKBundleScriptWorldRef>(make(Type::BundleScriptWorld));
}
// Lent from the global store and made there on the first request, so callers must not release it.
// A call that answers NULL does not make it.
WKBundleScriptWorldRef WKBundleScriptWorldNormalWorld(void)
{
    Call c(__func__);
    return c.answersNull() ? nullptr : as<WKBundleScriptWorldRef>(normalWorld());
}
// Raises the world's generation number, which wrapperFor compares with the one saved in each
// wrapper: after a step from 2 to 3, a wrapper saved with 2 is rebuilt at the next request. Until
// then handleFor still leads the old object back to its node or range.
void WKBundleScriptWorldClearWrappers(WKBundleScriptWorldRef w)
{
    action(__func__, w);
    // Wrappers asked for from now on are new objects; the old ones go with their next replacement.
    setInteger(w, "WrapperGeneration", integer(w, "WrapperGeneration") + 1);
}

}  // extern "C"
