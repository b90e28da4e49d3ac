#include "BundleScript.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using standin::Type;
using WebKit::WKRetainPtr;
using wktest::boundCalls;
using wktest::BundleObjects;
using wktest::BundleScript;
using wktest::With;

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The bundle objects pushed into a state with every registration, plus the script values the rows
// pass: ctx (the main frame's normal-world context), obj (the node's wrapper object in world) and
// robj (the range's).
class BundleApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::reset();
        ASSERT_EQ(standin::liveCount(), 0u);
        objects.reset(new BundleObjects);
        script.reset(new BundleScript);
        objects->push(*script);
        script->run(R"(
            ctx = frame:getJavaScriptContext()
            local wctx = frame:getJavaScriptContextForWorld(world)
            obj = JSValue.toObject(wctx, frame:getJavaScriptWrapperForNodeForWorld(node, world))
            robj = JSValue.toObject(wctx, frame:getJavaScriptWrapperForRangeForWorld(range, world))
        )");
        standin::clearJournal();
    }

    void TearDown() override
    {
        script.reset();
        objects.reset();
        standin::reset();  // the global store owns the normal world
        EXPECT_EQ(standin::liveCount(), 0u) << "an object outlived its last owner";
    }

    // Journal text: {name} is the fixture object of that name; {ctx}, {obj} and {robj} the script
    // values of those globals.
    std::string expand(std::string text)
    {
        for (const auto& o : objects->byName())
            text = replaceAll(text, "{" + o.first + "}", standin::describe(o.second));
        text = replaceAll(text, "{ctx}", standin::describeContext(jsContext("ctx")));
        text = replaceAll(text, "{obj}", standin::describeValue(jsObject("obj")));
        text = replaceAll(text, "{robj}", standin::describeValue(jsObject("robj")));
        return text;
    }
    JSGlobalContextRef jsContext(const char* name)
    {
        return luabind::object_cast<JSRetainPtr<JSGlobalContextRef>*>(script->get(name))->get();
    }
    JSObjectRef jsObject(const char* name)
    {
        return luabind::object_cast<WKRetainPtr<JSObjectRef>*>(script->get(name))->get();
    }
    std::map<WKTypeRef, long> counts()
    {
        std::map<WKTypeRef, long> out;
        for (const auto& o : objects->byName())
            out[o.second] = standin::refCount(o.second);
        return out;
    }

    std::unique_ptr<BundleObjects> objects;
    std::unique_ptr<BundleScript> script;
};

struct Row {
    const char* expression;
    const char* function;  // the WebKit2 function it must call
    const char* arguments;  // its arguments, as the journal writes them
    const char* result;  // as BundleScript::describe gives it; "URL string <text>" for a URL
    const char* is;  // for an object result: the fixture object it must be ("" for a new one)
    bool nullable;  // an object, string or URL result
};

const char* const kNone = nullptr;

// Every function of the twelve classes, in the order they are registered.
const Row rows[] = {
    {"list:copyItemAtIndex(-1)", "WKBundleBackForwardListCopyItemAtIndex", "{list}, -1",
     "object WKBundleBackForwardListItem", "item", true},
    {"list:getBackListCount()", "WKBundleBackForwardListGetBackListCount", "{list}", "number 2147483651", kNone, false},
    {"list:getForwardListCount()", "WKBundleBackForwardListGetForwardListCount", "{list}", "number 4294967295", kNone,
     false},
    {"list:clear()", "WKBundleBackForwardListClear", "{list}", "nothing", kNone, false},
    {"WKBundleBackForwardList.getTypeID()", "WKBundleBackForwardListGetTypeID", "", "number 8", kNone, false},

    {"item:isSame(item2)", "WKBundleBackForwardListItemIsSame", "{item}, {item2}", "boolean false", kNone, false},
    {"item:copyOriginalURL()", "WKBundleBackForwardListItemCopyOriginalURL", "{item}",
     "URL string http://orig.example/", kNone, true},
    {"item:copyURL()", "WKBundleBackForwardListItemCopyURL", "{item}", "URL string http://item.example/", kNone, true},
    {"item:copyTitle()", "WKBundleBackForwardListItemCopyTitle", "{item}", "string Item title", kNone, true},
    {"item:copyTarget()", "WKBundleBackForwardListItemCopyTarget", "{item}", "string _self", kNone, true},
    {"item:isTargetItem()", "WKBundleBackForwardListItemIsTargetItem", "{item}", "boolean true", kNone, false},
    {"item:isInPageCache()", "WKBundleBackForwardListItemIsInPageCache", "{item}", "boolean true", kNone, false},
    {"item:hasCachedPageExpired()", "WKBundleBackForwardListItemHasCachedPageExpired", "{item}", "boolean true", kNone,
     false},
    {"item:copyChildren()", "WKBundleBackForwardListItemCopyChildren", "{item}", "object WKArray", "", true},
    {"WKBundleBackForwardListItem.getTypeID()", "WKBundleBackForwardListItemGetTypeID", "", "number 9", kNone, false},

    {"ext:getFrame()", "WKBundleDOMWindowExtensionGetFrame", "{ext}", "object WKBundleFrame", "frame", true},
    {"ext:getScriptWorld()", "WKBundleDOMWindowExtensionGetScriptWorld", "{ext}", "object WKBundleScriptWorld", "world",
     true},
    {"WKBundleDOMWindowExtension.getTypeID()", "WKBundleDOMWindowExtensionGetTypeID", "", "number 10", kNone, false},
    {"WKBundleDOMWindowExtension.create(frame, world)", "WKBundleDOMWindowExtensionCreate", "{frame}, {world}",
     "object WKBundleDOMWindowExtension", "", true},

    {"frame:isMainFrame()", "WKBundleFrameIsMainFrame", "{frame}", "boolean true", kNone, false},
    {"child:getParentFrame()", "WKBundleFrameGetParentFrame", "{child}", "object WKBundleFrame", "frame", true},
    {"frame:copyChildFrames()", "WKBundleFrameCopyChildFrames", "{frame}", "object WKArray", "", true},
    {"frame:copyName()", "WKBundleFrameCopyName", "{frame}", "string main", kNone, true},
    {"frame:copyURL()", "WKBundleFrameCopyURL", "{frame}", "URL string https://bank.example/login", kNone, true},
    {"frame:copyProvisionalURL()", "WKBundleFrameCopyProvisionalURL", "{frame}", "URL string https://bank.example/next",
     kNone, true},
    {"frame:getFrameLoadState()", "WKBundleFrameGetFrameLoadState", "{frame}", "number 3000000000", kNone, false},
    {"frame:getJavaScriptContext()", "WKBundleFrameGetJavaScriptContext", "{frame}", "object JSGlobalContext", "",
     true},
    {"frame:getJavaScriptContextForWorld(world)", "WKBundleFrameGetJavaScriptContextForWorld", "{frame}, {world}",
     "object JSGlobalContext", "", true},
    {"frame:getJavaScriptWrapperForNodeForWorld(node, world)", "WKBundleFrameGetJavaScriptWrapperForNodeForWorld",
     "{frame}, {node}, {world}", "object JSValue", "", true},
    {"frame:getJavaScriptWrapperForRangeForWorld(range, world)", "WKBundleFrameGetJavaScriptWrapperForRangeForWorld",
     "{frame}, {range}, {world}", "object JSValue", "", true},
    {"frame:getPage()", "WKBundleFrameGetPage", "{frame}", "object WKBundlePage", "page", true},
    {"frame:allowsFollowingLink('https://x.example/')", "WKBundleFrameAllowsFollowingLink",
     "{frame}, WKURL\"https://x.example/\"", "boolean true", kNone, false},
    {"frame:hasHorizontalScrollbar()", "WKBundleFrameHasHorizontalScrollbar", "{frame}", "boolean true", kNone, false},
    {"frame:hasVerticalScrollbar()", "WKBundleFrameHasVerticalScrollbar", "{frame}", "boolean true", kNone, false},
    {"frame:copySuggestedFilenameForResourceWithURL('https://bank.example/a.pdf')",
     "WKBundleFrameCopySuggestedFilenameForResourceWithURL", "{frame}, WKURL\"https://bank.example/a.pdf\"",
     "string a.pdf", kNone, true},
    {"frame:copyMIMETypeForResourceWithURL('https://bank.example/a.pdf')",
     "WKBundleFrameCopyMIMETypeForResourceWithURL", "{frame}, WKURL\"https://bank.example/a.pdf\"",
     "string application/pdf", kNone, true},
    {"frame:copyInnerText()", "WKBundleFrameCopyInnerText", "{frame}", "string Sign in", kNone, true},
    {"frame:copyCounterValue(obj)", "WKBundleFrameCopyCounterValue", "{frame}, {obj}", "string 3.", kNone, true},
    {"frame:getPendingUnloadCount()", "WKBundleFrameGetPendingUnloadCount", "{frame}", "number 2147483649", kNone,
     false},
    {"frame:copyLayerTreeAsText()", "WKBundleFrameCopyLayerTreeAsText", "{frame}", "string (layers)", kNone, true},
    {"frame:clearOpener()", "WKBundleFrameClearOpener", "{frame}", "nothing", kNone, false},
    {"frame:stopLoading()", "WKBundleFrameStopLoading", "{frame}", "nothing", kNone, false},
    {"frame:containsAnyFormElements()", "WKBundleFrameContainsAnyFormElements", "{frame}", "boolean true", kNone,
     false},
    {"frame:containsAnyFormControls()", "WKBundleFrameContainsAnyFormControls", "{frame}", "boolean true", kNone,
     false},
    {"frame:setTextDirection('rtl')", "WKBundleFrameSetTextDirection", "{frame}, WKString\"rtl\"", "nothing", kNone,
     false},
    {"frame:callShouldCloseOnWebView()", "WKBundleFrameCallShouldCloseOnWebView", "{frame}", "boolean true", kNone,
     false},
    {"frame:handlesPageScaleGesture()", "WKBundleFrameHandlesPageScaleGesture", "{frame}", "boolean true", kNone,
     false},
    {"WKBundleFrame.getTypeID()", "WKBundleFrameGetTypeID", "", "number 11", kNone, false},
    {"WKBundleFrame.forJavaScriptContext(ctx)", "WKBundleFrameForJavaScriptContext", "{ctx}", "object WKBundleFrame",
     "frame", true},

    {"hit:copyNodeHandle()", "WKBundleHitTestResultCopyNodeHandle", "{hit}", "object WKBundleNodeHandle", "node", true},
    {"hit:getFrame()", "WKBundleHitTestResultGetFrame", "{hit}", "object WKBundleFrame", "frame", true},
    {"hit:getTargetFrame()", "WKBundleHitTestResultGetTargetFrame", "{hit}", "object WKBundleFrame", "child", true},
    {"hit:copyAbsoluteImageURL()", "WKBundleHitTestResultCopyAbsoluteImageURL", "{hit}",
     "URL string https://bank.example/logo.png", kNone, true},
    {"hit:copyAbsolutePDFURL()", "WKBundleHitTestResultCopyAbsolutePDFURL", "{hit}",
     "URL string https://bank.example/terms.pdf", kNone, true},
    {"hit:copyAbsoluteLinkURL()", "WKBundleHitTestResultCopyAbsoluteLinkURL", "{hit}",
     "URL string https://evil.example/", kNone, true},
    {"hit:copyAbsoluteMediaURL()", "WKBundleHitTestResultCopyAbsoluteMediaURL", "{hit}",
     "URL string https://bank.example/intro.webm", kNone, true},
    {"hit:getIsSelected()", "WKBundleHitTestResultGetIsSelected", "{hit}", "boolean true", kNone, false},
    {"hit:copyLinkLabel()", "WKBundleHitTestResultCopyLinkLabel", "{hit}", "string Log in", kNone, true},
    {"hit:copyLinkTitle()", "WKBundleHitTestResultCopyLinkTitle", "{hit}", "string Sign in to your bank", kNone, true},
    {"WKBundleHitTestResult.getTypeID()", "WKBundleHitTestResultGetTypeID", "", "number 12", kNone, false},

    {"inspector:show()", "WKBundleInspectorShow", "{inspector}", "nothing", kNone, false},
    {"inspector:close()", "WKBundleInspectorClose", "{inspector}", "nothing", kNone, false},
    {"inspector:evaluateScriptForTest(-1099511627776, 'x()')", "WKBundleInspectorEvaluateScriptForTest",
     "{inspector}, -1099511627776, WKString\"x()\"", "nothing", kNone, false},
    {"inspector:setPageProfilingEnabled(true)", "WKBundleInspectorSetPageProfilingEnabled", "{inspector}, true",
     "nothing", kNone, false},
    {"WKBundleInspector.getTypeID()", "WKBundleInspectorGetTypeID", "", "number 13", kNone, false},

    {"nav:getNavigationType()", "WKBundleNavigationActionGetNavigationType", "{nav}", "number 4294967294", kNone,
     false},
    {"nav:getEventModifiers()", "WKBundleNavigationActionGetEventModifiers", "{nav}", "number 2147483654", kNone,
     false},
    {"nav:getEventMouseButton()", "WKBundleNavigationActionGetEventMouseButton", "{nav}", "number -1", kNone, false},
    {"nav:copyHitTestResult()", "WKBundleNavigationActionCopyHitTestResult", "{nav}", "object WKBundleHitTestResult",
     "hit", true},
    {"nav:copyFormElement()", "WKBundleNavigationActionCopyFormElement", "{nav}", "object WKBundleNodeHandle", "node",
     true},
    {"WKBundleNavigationAction.getTypeID()", "WKBundleNavigationActionGetTypeID", "", "number 14", kNone, false},

    {"node:copyDocument()", "WKBundleNodeHandleCopyDocument", "{node}", "object WKBundleNodeHandle", "document", true},
    {"node:setHTMLInputElementValueForUser('secret')", "WKBundleNodeHandleSetHTMLInputElementValueForUser",
     "{node}, WKString\"secret\"", "nothing", kNone, false},
    {"node:getHTMLInputElementAutofilled()", "WKBundleNodeHandleGetHTMLInputElementAutofilled", "{node}",
     "boolean true", kNone, false},
    {"node:setHTMLInputElementAutofilled(false)", "WKBundleNodeHandleSetHTMLInputElementAutofilled", "{node}, false",
     "nothing", kNone, false},
    {"node:getHTMLInputElementLastChangeWasUserEdit()", "WKBundleNodeHandleGetHTMLInputElementLastChangeWasUserEdit",
     "{node}", "boolean true", kNone, false},
    {"node:getHTMLTextAreaElementLastChangeWasUserEdit()",
     "WKBundleNodeHandleGetHTMLTextAreaElementLastChangeWasUserEdit", "{node}", "boolean true", kNone, false},
    {"node:copyHTMLTableCellElementCellAbove()", "WKBundleNodeHandleCopyHTMLTableCellElementCellAbove", "{node}",
     "object WKBundleNodeHandle", "document", true},
    {"node:copyDocumentFrame()", "WKBundleNodeHandleCopyDocumentFrame", "{node}", "object WKBundleFrame", "frame",
     true},
    {"node:copyHTMLFrameElementContentFrame()", "WKBundleNodeHandleCopyHTMLFrameElementContentFrame", "{node}",
     "object WKBundleFrame", "child", true},
    {"node:copyHTMLIFrameElementContentFrame()", "WKBundleNodeHandleCopyHTMLIFrameElementContentFrame", "{node}",
     "object WKBundleFrame", "child", true},
    {"WKBundleNodeHandle.getTypeID()", "WKBundleNodeHandleGetTypeID", "", "number 15", kNone, false},
    {"WKBundleNodeHandle.create(ctx, obj)", "WKBundleNodeHandleCreate", "{ctx}, {obj}", "object WKBundleNodeHandle",
     "node", true},

    {"group:copyIdentifier()", "WKBundlePageGroupCopyIdentifier", "{group}", "string bank-group", kNone, true},
    {"WKBundlePageGroup.getTypeID()", "WKBundlePageGroupGetTypeID", "", "number 16", kNone, false},

    {"page:willEnterFullScreen()", "WKBundlePageWillEnterFullScreen", "{page}", "nothing", kNone, false},
    {"page:didEnterFullScreen()", "WKBundlePageDidEnterFullScreen", "{page}", "nothing", kNone, false},
    {"page:willExitFullScreen()", "WKBundlePageWillExitFullScreen", "{page}", "nothing", kNone, false},
    {"page:didExitFullScreen()", "WKBundlePageDidExitFullScreen", "{page}", "nothing", kNone, false},
    {"page:getPageGroup()", "WKBundlePageGetPageGroup", "{page}", "object WKBundlePageGroup", "group", true},
    {"page:getMainFrame()", "WKBundlePageGetMainFrame", "{page}", "object WKBundleFrame", "frame", true},
    {"page:getBackForwardList()", "WKBundlePageGetBackForwardList", "{page}", "object WKBundleBackForwardList", "list",
     true},
    {"page:setUnderlayPage(page2)", "WKBundlePageSetUnderlayPage", "{page}, {page2}", "nothing", kNone, false},
    {"page:hasLocalDataForURL('https://bank.example/')", "WKBundlePageHasLocalDataForURL",
     "{page}, WKURL\"https://bank.example/\"", "boolean true", kNone, false},
    {"page:findString('needle', 4294967295)", "WKBundlePageFindString", "{page}, WKString\"needle\", 4294967295",
     "boolean true", kNone, false},
    {"page:getBackingScaleFactor()", "WKBundlePageGetBackingScaleFactor", "{page}", "number 1.5", kNone, false},
    {"page:listenForLayoutMilestones(2147483655)", "WKBundlePageListenForLayoutMilestones", "{page}, 2147483655",
     "nothing", kNone, false},
    {"page:getInspector()", "WKBundlePageGetInspector", "{page}", "object WKBundleInspector", "inspector", true},
    {"page:stopLoading()", "WKBundlePageStopLoading", "{page}", "nothing", kNone, false},
    {"page:setDefersLoading(true)", "WKBundlePageSetDefersLoading", "{page}, true", "nothing", kNone, false},
    {"page:isEditingCommandEnabled('Copy')", "WKBundlePageIsEditingCommandEnabled", "{page}, WKString\"Copy\"",
     "boolean true", kNone, false},
    {"page:clearMainFrameName()", "WKBundlePageClearMainFrameName", "{page}", "nothing", kNone, false},
    {"page:close()", "WKBundlePageClose", "{page}", "nothing", kNone, false},
    {"page:copyRenderTreeExternalRepresentation()", "WKBundlePageCopyRenderTreeExternalRepresentation", "{page}",
     "string layer at (0,0)", kNone, true},
    {"page:executeEditingCommand('InsertText', 'x')", "WKBundlePageExecuteEditingCommand",
     "{page}, WKString\"InsertText\", WKString\"x\"", "nothing", kNone, false},
    {"page:getTextZoomFactor()", "WKBundlePageGetTextZoomFactor", "{page}", "number 1.25", kNone, false},
    {"page:setTextZoomFactor(1.5)", "WKBundlePageSetTextZoomFactor", "{page}, 1.5", "nothing", kNone, false},
    {"page:getPageZoomFactor()", "WKBundlePageGetPageZoomFactor", "{page}", "number 0.75", kNone, false},
    {"page:setPageZoomFactor(2.5)", "WKBundlePageSetPageZoomFactor", "{page}, 2.5", "nothing", kNone, false},
    {"page:forceRepaint()", "WKBundlePageForceRepaint", "{page}", "nothing", kNone, false},
    {"page:getRenderTreeSize()", "WKBundlePageGetRenderTreeSize", "{page}", "number 1099511627776", kNone, false},
    {"page:setPaintedObjectsCounterThreshold(4294967296)", "WKBundlePageSetPaintedObjectsCounterThreshold",
     "{page}, 4294967296", "nothing", kNone, false},
    {"page:setTracksRepaints(true)", "WKBundlePageSetTracksRepaints", "{page}, true", "nothing", kNone, false},
    {"page:isTrackingRepaints()", "WKBundlePageIsTrackingRepaints", "{page}", "boolean true", kNone, false},
    {"page:resetTrackedRepaints()", "WKBundlePageResetTrackedRepaints", "{page}", "nothing", kNone, false},
    {"page:copyTrackedRepaintRects()", "WKBundlePageCopyTrackedRepaintRects", "{page}", "object WKArray", "", true},
    {"page:setComposition('ab', -1, -2)", "WKBundlePageSetComposition", "{page}, WKString\"ab\", -1, -2", "nothing",
     kNone, false},
    {"page:hasComposition()", "WKBundlePageHasComposition", "{page}", "boolean true", kNone, false},
    {"page:confirmComposition()", "WKBundlePageConfirmComposition", "{page}", "nothing", kNone, false},
    {"page:confirmCompositionWithText('done')", "WKBundlePageConfirmCompositionWithText", "{page}, WKString\"done\"",
     "nothing", kNone, false},
    {"page:canShowMIMEType('text/html')", "WKBundlePageCanShowMIMEType", "{page}, WKString\"text/html\"",
     "boolean true", kNone, false},
    {"page:copyContextMenuItemTitles()", "WKBundlePageCopyContextMenuItemTitles", "{page}", "object WKArray", "", true},
    {"WKBundlePage.getTypeID()", "WKBundlePageGetTypeID", "", "number 17", kNone, false},
    {"WKBundlePage.canHandleRequest(req)", "WKBundlePageCanHandleRequest", "{req}", "boolean true", kNone, false},

    {"WKBundleRangeHandle.getTypeID()", "WKBundleRangeHandleGetTypeID", "", "number 18", kNone, false},
    {"WKBundleRangeHandle.create(ctx, robj)", "WKBundleRangeHandleCreate", "{ctx}, {robj}",
     "object WKBundleRangeHandle", "range", true},

    {"world:clearWrappers()", "WKBundleScriptWorldClearWrappers", "{world}", "nothing", kNone, false},
    {"WKBundleScriptWorld.getTypeID()", "WKBundleScriptWorldGetTypeID", "", "number 19", kNone, false},
    {"WKBundleScriptWorld.createWorld()", "WKBundleScriptWorldCreateWorld", "", "object WKBundleScriptWorld", "", true},
    {"WKBundleScriptWorld.normalWorld()", "WKBundleScriptWorldNormalWorld", "", "object WKBundleScriptWorld", "", true},
};

bool isWrapperRow(const Row& row)
{
    return std::string(row.function).find("GetJavaScriptWrapper") != std::string::npos;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// An object of each class, by the global the fixture gives it.
const std::map<std::string, std::string> kObjectOfClass = {
    {"WKBundleBackForwardList", "list"},   {"WKBundleBackForwardListItem", "item"},
    {"WKBundleDOMWindowExtension", "ext"}, {"WKBundleFrame", "frame"},
    {"WKBundleHitTestResult", "hit"},      {"WKBundleInspector", "inspector"},
    {"WKBundleNavigationAction", "nav"},   {"WKBundleNodeHandle", "node"},
    {"WKBundlePageGroup", "group"},        {"WKBundlePage", "page"},
    {"WKBundleRangeHandle", "range"},      {"WKBundleScriptWorld", "world"}};

TEST_F(BundleApi, EachFunctionCallsItsWebKitFunctionAndKeepsTheLedger)
{
    ASSERT_EQ(sizeof rows / sizeof *rows, 130u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        const auto before = counts();
        const std::size_t liveBefore = standin::liveCount();
        standin::clearJournal();

        const bool urlResult = startsWith(row.result, "URL string ");
        EXPECT_EQ(script->describe(row.expression), urlResult ? row.result + 4 : row.result);

        std::vector<std::string> expected{std::string(row.function) + "(" + expand(row.arguments) + ")"};
        if (isWrapperRow(row))  // the value is kept alive with the context of its world
            expected.push_back(expand("WKBundleFrameGetJavaScriptContextForWorld({frame}, {world})"));
        EXPECT_EQ(boundCalls(), expected);
        // A URL result reaches the script through the URL's string, a string result directly.
        EXPECT_EQ(standin::journal("WKURLCopyString(").size(), urlResult ? 1u : 0u) << "URL or string result";

        const WKTypeRef held = wktest::heldObject(script->get("__result"));
        if (before.count(held)) {
            EXPECT_EQ(standin::refCount(held), before.at(held) + 1) << "a result holds other than one reference";
        }
        if (row.is && *row.is) {
            EXPECT_EQ(held, objects->byName().at(row.is));
        }
        if (row.is && startsWith(row.result, "object WK")) {
            ASSERT_TRUE(held);
        }
        const long whileHeld = held ? standin::refCount(held) : 0;

        script->run("__result = nil");
        script->collect();
        EXPECT_EQ(counts(), before) << "a result kept a reference after it was collected";
        if (held) {
            EXPECT_EQ(standin::refCount(held), whileHeld - 1) << "the script object held other than one reference";
        }
        EXPECT_EQ(standin::liveCount(), liveBefore);

        // A class function is called on the class table; an object of the class does not have it.
        const std::string expression = row.expression;
        const std::size_t dot = expression.find('.');
        if (startsWith(expression, "WKBundle") && dot < expression.find('(')) {
            const std::string name = expression.substr(dot + 1, expression.find('(') - dot - 1);
            EXPECT_EQ(script->describe(kObjectOfClass.at(expression.substr(0, dot)) + "." + name), "nil")
                << "a class function reachable as a method";
        }
    }
}

TEST_F(BundleApi, ClassesAreNoConstructors)
{
    for (const auto& c : kObjectOfClass) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(script->describe("class_info(" + c.second + ").name"), "string " + c.first);
        EXPECT_EQ(script->describe("type(" + c.first + ")"), "string userdata");
        EXPECT_EQ(script->describe(c.first + "()").rfind("error: ", 0), 0u) << "a script made an object";
    }
}

TEST_F(BundleApi, NullResultsAreNil)
{
    std::size_t rowsTried = 0;
    for (const Row& row : rows) {
        if (!row.nullable)
            continue;
        SCOPED_TRACE(row.expression);
        ++rowsTried;
        const auto before = counts();
        standin::answerNull(row.function);
        EXPECT_EQ(script->describe(row.expression), "nil");
        standin::answerNull(row.function, false);
        EXPECT_EQ(counts(), before);
    }
    EXPECT_EQ(rowsTried, 53u) << "37 adopted and 16 retained results";
}

TEST_F(BundleApi, ResultsHeldByTheScriptAreReleasedWhenTheStateCloses)
{
    const auto before = counts();
    const std::size_t liveBefore = standin::liveCount();
    std::string keep = "kept = {";
    for (const Row& row : rows)
        if (row.nullable)
            keep += std::string(row.expression) + ", ";
    script->run(keep + "}");
    EXPECT_GT(standin::liveCount(), liveBefore);
    EXPECT_GT(standin::refCount(objects->frame), before.at(objects->frame) + 3);
    script.reset();
    for (const auto& c : before)  // less the one reference of the pushed global
        EXPECT_EQ(standin::refCount(c.first), c.second - 1) << standin::describe(c.first);
    EXPECT_EQ(standin::liveCount(), liveBefore);
}

// Calls that match no registration: the runtime's overload error, and WebKit2 is not called.
TEST_F(BundleApi, ArgumentsThatMatchNoOverloadCallNothing)
{
    const struct {
        const char* call;
        const char* name;
    } cases[] = {
        {"WKBundlePage.getMainFrame()", "getMainFrame"},  // a method without its page
        {"WKBundlePage.canHandleRequest(page)", "canHandleRequest"},  // a page for a request
        {"WKBundlePage.canHandleRequest()", "canHandleRequest"},
        {"frame:getJavaScriptWrapperForNodeForWorld(range, world)", "getJavaScriptWrapperForNodeForWorld"},
        {"frame:getJavaScriptWrapperForNodeForWorld(node, nil)", "getJavaScriptWrapperForNodeForWorld"},
        {"frame:getJavaScriptWrapperForRangeForWorld(node, world)", "getJavaScriptWrapperForRangeForWorld"},
        {"inspector:evaluateScriptForTest('7', 'x()')", "evaluateScriptForTest"},  // a numeric string for long
        {"inspector:evaluateScriptForTest(7, 8)", "evaluateScriptForTest"},  // a number for a string
        {"inspector:evaluateScriptForTest(7)", "evaluateScriptForTest"},
        {"page:findString(16, 'needle')", "findString"},
        {"page:findString('needle')", "findString"},
        {"page:findString('needle', true)", "findString"},
        {"page:setComposition('ab', '1', 2)", "setComposition"},
        {"page:setComposition('ab', 1)", "setComposition"},
        {"page:setComposition(nil, 1, 2)", "setComposition"},
        {"list:copyItemAtIndex('-1')", "copyItemAtIndex"},
        {"page:setPaintedObjectsCounterThreshold('5')", "setPaintedObjectsCounterThreshold"},
        {"page:setUnderlayPage(frame)", "setUnderlayPage"},
        {"page:setDefersLoading(1)", "setDefersLoading"},
        {"WKBundleFrame.forJavaScriptContext(obj)", "forJavaScriptContext"},  // a JSObject for a context
        {"WKBundleNodeHandle.create(ctx, frame:getJavaScriptWrapperForNodeForWorld(node, world))", "create"},
        {"frame.copyURL(page)", "copyURL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const auto before = counts();
        standin::clearJournal();
        const std::string message = script->error(c.call);
        EXPECT_EQ(message.rfind("Lua error 2: No matching overload found", 0), 0u) << message;
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        for (const std::string& call : boundCalls()) {
            // Only the calls that made the arguments ran.
            EXPECT_TRUE(call.rfind("WKBundleFrameGetJavaScriptWrapperForNodeForWorld(", 0) == 0 ||
                        call.rfind("WKBundleFrameGetJavaScriptContextForWorld(", 0) == 0)
                << call;
        }
        script->collect();
        EXPECT_EQ(counts(), before);
    }
}

TEST_F(BundleApi, EachObjectResultIsAScriptObjectOfItsOwn)
{
    const long before = standin::refCount(objects->frame);
    script->run("a = page:getMainFrame(); b = page:getMainFrame(); assert(not rawequal(a, b))");
    EXPECT_EQ(standin::refCount(objects->frame), before + 2);
    script->run("a = nil");
    script->collect();
    EXPECT_EQ(standin::refCount(objects->frame), before + 1) << "collecting one released only its own reference";
    EXPECT_EQ(script->describe("b:copyURL()"), "string https://bank.example/login");
    // The class table reaches the methods too, given their object.
    EXPECT_EQ(script->describe("WKBundlePage.getMainFrame(page):copyName()"), "string main");
}

TEST_F(BundleApi, BackForwardIndexesPassUnchanged)
{
    const struct {
        const char* index;
        const char* result;
    } cases[] = {
        {"-1", "object WKBundleBackForwardListItem"},
        {"0", "object WKBundleBackForwardListItem"},
        {"-2147483648", "nil"},
        {"2147483647", "nil"},
        {"5", "nil"},
    };
    for (const auto& c : cases) {
        standin::clearJournal();
        EXPECT_EQ(script->describe(std::string("list:copyItemAtIndex(") + c.index + ")"), c.result) << c.index;
        EXPECT_EQ(boundCalls(), std::vector<std::string>{expand(
                                    std::string("WKBundleBackForwardListCopyItemAtIndex({list}, ") + c.index + ")")});
    }
    EXPECT_EQ(script->describe("list:copyItemAtIndex(-1):isSame(list:copyItemAtIndex(-1))"), "boolean true");
}

TEST_F(BundleApi, SettersAreReadBackByTheirGetters)
{
    script->run(R"(
        page:setTextZoomFactor(1.5); page:setPageZoomFactor(3); page:setTracksRepaints(false)
        node:setHTMLInputElementAutofilled(false)
        page:setComposition('ab', 0, 2)
    )");
    EXPECT_EQ(script->describe("page:getTextZoomFactor() .. ' ' .. page:getPageZoomFactor()"), "string 1.5 3");
    EXPECT_EQ(script->describe("page:isTrackingRepaints()"), "boolean false");
    EXPECT_EQ(script->describe("node:getHTMLInputElementAutofilled()"), "boolean false");
    EXPECT_EQ(script->describe("page:hasComposition()"), "boolean true");
    script->run("page:confirmCompositionWithText('done')");
    EXPECT_EQ(script->describe("page:hasComposition()"), "boolean false");
    // Sixty-four-bit numbers cross as numbers both ways.
    script->run("page:setPaintedObjectsCounterThreshold(2^40 + 1)");
    EXPECT_EQ(standin::integer(objects->page, "PaintedObjectsCounterThreshold"), (1LL << 40) + 1);
}

TEST_F(BundleApi, PagesOwnTheirPartsAndFramesTheirChildren)
{
    // A frame's page and parent are links: the page goes with its last owner, and what a script
    // still holds of it then reads nil.
    WKBundlePageRef page = standin::createPage();
    WKBundleFrameRef main = WKBundlePageGetMainFrame(page);
    WKBundleFrameRef sub = standin::appendChildFrame(main);
    script->set("p", WKRetainPtr<WKBundlePageRef>(page));
    script->set("sub", WKRetainPtr<WKBundleFrameRef>(sub));
    script->run("p:setUnderlayPage(p)");
    EXPECT_EQ(script->describe("sub:getPage():getMainFrame():getPage() == nil"), "boolean false");
    EXPECT_EQ(script->describe("sub:getParentFrame():isMainFrame()"), "boolean true");
    EXPECT_EQ(script->describe("sub:isMainFrame()"), "boolean false");
    EXPECT_EQ(script->describe("p:getMainFrame():copyChildFrames():getSize()"), "number 1");
    const std::size_t frames = standin::liveCount(Type::BundleFrame);
    WKRelease(page);
    script->run("p = nil");
    script->collect();
    EXPECT_EQ(standin::liveCount(Type::BundleFrame), frames - 1) << "the main frame went with its page";
    EXPECT_EQ(script->describe("sub:getPage()"), "nil");
    EXPECT_EQ(script->describe("sub:getParentFrame()"), "nil");
    script->run("sub = nil");
    script->collect();
    EXPECT_EQ(standin::liveCount(Type::BundleFrame), frames - 2);
}

// What the frame's script side gives through the JavaScriptCore bindings.
TEST_F(BundleApi, FramesGiveRealScriptContextsWithADocument)
{
    standin::setDocumentProperty(objects->frame, "title", "'Bank \u2013 sign in'");
    standin::setDocumentProperty(objects->frame, "forms", "[{action: 'https://bank.example/login'}]");
    script->run(R"(
        local function name(s) return JSString.createWithUTF8CString(s) end
        local function text(ctx, v)
            local s = JSValue.toStringCopy(ctx, v)
            local t = s:getUTF8CString(s:getMaximumUTF8CStringSize())
            return t:sub(1, #t - 1)
        end
        local function document(ctx)
            return JSValue.toObject(ctx, JSObject.getProperty(ctx, ctx:getGlobalObject(), name('document')))
        end
        local ctx = frame:getJavaScriptContext()
        local doc = document(ctx)
        title = text(ctx, JSObject.getProperty(ctx, doc, name('title')))
        local forms = JSValue.toObject(ctx, JSObject.getProperty(ctx, doc, name('forms')))
        local form = JSValue.toObject(ctx, JSObject.getPropertyAtIndex(ctx, forms, 0))
        action = text(ctx, JSObject.getProperty(ctx, form, name('action')))

        -- Each world has a context of its own; the child frame too, with an empty document.
        local other = frame:getJavaScriptContextForWorld(world)
        otherTitle = text(other, JSObject.getProperty(other, document(other), name('title')))
        local childCtx = child:getJavaScriptContext()
        childTitle = text(childCtx, JSObject.getProperty(childCtx, document(childCtx), name('title')))
        normal = frame:getJavaScriptContextForWorld(WKBundleScriptWorld.normalWorld())
        same = JSValue.isStrictEqual(ctx, JSObject.getProperty(ctx, ctx:getGlobalObject(), name('document')),
                                     JSObject.getProperty(normal, normal:getGlobalObject(), name('document')))

        back = { WKBundleFrame.forJavaScriptContext(ctx), WKBundleFrame.forJavaScriptContext(other),
                 WKBundleFrame.forJavaScriptContext(childCtx) }
    )");
    EXPECT_EQ(luabind::object_cast<std::string>(script->get("title")), "Bank \xe2\x80\x93 sign in");
    EXPECT_EQ(luabind::object_cast<std::string>(script->get("action")), "https://bank.example/login");
    EXPECT_EQ(luabind::object_cast<std::string>(script->get("otherTitle")), "Bank \xe2\x80\x93 sign in");
    EXPECT_EQ(luabind::object_cast<std::string>(script->get("childTitle")), "");
    EXPECT_TRUE(luabind::object_cast<bool>(script->get("same"))) << "the normal world's context is the frame's context";
    luabind::object back = script->get("back");
    EXPECT_EQ(wktest::heldObject(back[1]), objects->frame);
    EXPECT_EQ(wktest::heldObject(back[2]), objects->frame);
    EXPECT_EQ(wktest::heldObject(back[3]), objects->child);

    // One context group for all frames; a context that no frame made maps to no frame.
    EXPECT_EQ(JSContextGetGroup(jsContext("ctx")), standin::contextGroup());
    JSGlobalContextRef foreign = JSGlobalContextCreateInGroup(standin::contextGroup(), nullptr);
    script->set("foreign", JSRetainPtr<JSGlobalContextRef>(foreign));
    JSGlobalContextRelease(foreign);
    EXPECT_EQ(script->describe("WKBundleFrame.forJavaScriptContext(foreign)"), "nil");
    // A context stored into a frame leads back to it once the frame gave it out.
    auto other =
        WKRetainPtr<WKBundleFrameRef>::adopt(reinterpret_cast<WKBundleFrameRef>(standin::create(Type::BundleFrame)));
    standin::setContext(other.get(), "JavaScriptContext", foreign);
    script->set("other", other);
    script->run("other:getJavaScriptContext(); found = WKBundleFrame.forJavaScriptContext(foreign)");
    EXPECT_EQ(wktest::heldObject(script->get("found")), other.get());
}

TEST_F(BundleApi, NodeWrappersAreStableObjectsThatLeadBackToTheirNode)
{
    script->run(R"(
        local function name(s) return JSString.createWithUTF8CString(s) end
        local function text(ctx, o, key)
            local s = JSValue.toStringCopy(ctx, JSObject.getProperty(ctx, o, name(key)))
            local t = s:getUTF8CString(s:getMaximumUTF8CStringSize())
            return t:sub(1, #t - 1)
        end
        local ctx = frame:getJavaScriptContext()
        local normal = WKBundleScriptWorld.normalWorld()
        local w = frame:getJavaScriptWrapperForNodeForWorld(node, normal)
        collectgarbage()
        local again = frame:getJavaScriptWrapperForNodeForWorld(node, normal)
        stable = JSValue.isStrictEqual(ctx, w, again)
        local o = JSValue.toObject(ctx, w)
        props = { text(ctx, o, 'outerHTML'), text(ctx, o, 'tagName'), text(ctx, o, 'type'),
                  text(ctx, o, 'value'), text(ctx, o, 'name') }
        back = WKBundleNodeHandle.create(ctx, o)
        asRange = WKBundleRangeHandle.create(ctx, o)
        notANode = WKBundleNodeHandle.create(ctx, ctx:getGlobalObject())

        -- Another world sees another object of the same node.
        local other = frame:getJavaScriptWrapperForNodeForWorld(node, world)
        local otherCtx = frame:getJavaScriptContextForWorld(world)
        otherBack = WKBundleNodeHandle.create(otherCtx, JSValue.toObject(otherCtx, other))

        -- Clearing the world's wrappers gives new objects there; the old one leads nowhere now.
        local otherObject = JSValue.toObject(otherCtx, other)
        world:clearWrappers()
        local fresh = frame:getJavaScriptWrapperForNodeForWorld(node, world)
        renewed = not JSValue.isStrictEqual(otherCtx, other, fresh)
        oldBack = WKBundleNodeHandle.create(otherCtx, otherObject)
        freshBack = WKBundleNodeHandle.create(otherCtx, JSValue.toObject(otherCtx, fresh))
        normalKept = JSValue.isStrictEqual(ctx, w, frame:getJavaScriptWrapperForNodeForWorld(node, normal))

        local r = JSValue.toObject(otherCtx, frame:getJavaScriptWrapperForRangeForWorld(range, world))
        rangeText = text(otherCtx, r, 'text')
        rangeBack = WKBundleRangeHandle.create(otherCtx, r)
        rangeAsNode = WKBundleNodeHandle.create(otherCtx, r)
    )");
    EXPECT_TRUE(luabind::object_cast<bool>(script->get("stable")));
    luabind::object props = script->get("props");
    const char* expected[] = {"<input type=\"password\" name=\"pw\">", "INPUT", "password", "hunter2", "pw"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(luabind::object_cast<std::string>(props[i + 1]), expected[i]) << i;
    EXPECT_EQ(wktest::heldObject(script->get("back")), objects->node);
    EXPECT_EQ(wktest::heldObject(script->get("otherBack")), objects->node);
    EXPECT_TRUE(luabind::object_cast<bool>(script->get("renewed")));
    EXPECT_EQ(luabind::type(script->get("oldBack")), LUA_TNIL);
    EXPECT_EQ(wktest::heldObject(script->get("freshBack")), objects->node);
    EXPECT_TRUE(luabind::object_cast<bool>(script->get("normalKept"))) << "another world's wrappers stay";
    EXPECT_EQ(luabind::type(script->get("asRange")), LUA_TNIL);
    EXPECT_EQ(luabind::type(script->get("notANode")), LUA_TNIL);
    EXPECT_EQ(luabind::object_cast<std::string>(script->get("rangeText")), "selected words");
    EXPECT_EQ(wktest::heldObject(script->get("rangeBack")), objects->range);
    EXPECT_EQ(luabind::type(script->get("rangeAsNode")), LUA_TNIL);

    // A node can have a wrapper that is not an object, or an outerHTML that is not a string.
    standin::setText(objects->document, "JavaScriptWrapper", "42");
    EXPECT_EQ(script->describe("JSValue.getType(ctx, frame:getJavaScriptWrapperForNodeForWorld(document, world))"),
              "number 3");
    EXPECT_EQ(script->describe(
                  "JSValue.toObject(ctx, frame:getJavaScriptWrapperForNodeForWorld(document, world)):getPrivate()"),
              "nil");
    standin::setText(objects->document, "JavaScriptWrapper", "({outerHTML: 7})");
    EXPECT_EQ(script->describe(R"(JSValue.getType(ctx, JSObject.getProperty(ctx,
                  JSValue.toObject(ctx, frame:getJavaScriptWrapperForNodeForWorld(document, world)),
                  JSString.createWithUTF8CString('outerHTML'))))"),
              "number 3");
}

TEST_F(BundleApi, ADeadFrameReleasesItsContextsAndNoLongerAnswersForThem)
{
    const std::size_t before = standin::frameContextCount();
    WKBundlePageRef page = standin::createPage();
    script->set("p", WKRetainPtr<WKBundlePageRef>(page));
    standin::setDocumentProperty(WKBundlePageGetMainFrame(page), "title", "'kept'");
    script->run(R"(
        held = p:getMainFrame():getJavaScriptContext()
        p:getMainFrame():getJavaScriptContextForWorld(world)
        p = nil
    )");
    EXPECT_EQ(standin::frameContextCount(), before + 2);
    EXPECT_EQ(script->describe("WKBundleFrame.forJavaScriptContext(held) ~= nil"), "boolean true");
    WKRelease(page);
    script->collect();
    EXPECT_EQ(standin::frameContextCount(), before) << "the frame's contexts went with it";
    EXPECT_EQ(script->describe("WKBundleFrame.forJavaScriptContext(held)"), "nil");
    // The script's own reference keeps the context usable.
    EXPECT_EQ(script->describe(R"(JSValue.isObject(held, JSObject.getProperty(held, held:getGlobalObject(),
                                  JSString.createWithUTF8CString('document'))))"),
              "boolean true");
}

// Without the JavaScriptCore and shared-API classes in the state, the functions that return them
// fail after the call and leave every count as it was; those that take them cannot be called.
TEST(BundleApiAlone, ResultsOfUnregisteredClassesFailAndLeaveTheCountsAlone)
{
    standin::reset();
    {
        BundleObjects objects;
        BundleScript script(With::BundleOnly);
        objects.push(script, With::BundleOnly);
        const struct {
            const char* call;
            const char* function;
        } results[] = {
            {"frame:getJavaScriptContext()", "WKBundleFrameGetJavaScriptContext"},
            {"frame:getJavaScriptContextForWorld(world)", "WKBundleFrameGetJavaScriptContextForWorld"},
            {"frame:getJavaScriptWrapperForNodeForWorld(node, world)",
             "WKBundleFrameGetJavaScriptWrapperForNodeForWorld"},
            {"frame:getJavaScriptWrapperForRangeForWorld(range, world)",
             "WKBundleFrameGetJavaScriptWrapperForRangeForWorld"},
            {"frame:copyChildFrames()", "WKBundleFrameCopyChildFrames"},
            {"item:copyChildren()", "WKBundleBackForwardListItemCopyChildren"},
            {"page:copyTrackedRepaintRects()", "WKBundlePageCopyTrackedRepaintRects"},
            {"page:copyContextMenuItemTitles()", "WKBundlePageCopyContextMenuItemTitles"},
        };
        auto counts = [&] {
            std::map<WKTypeRef, long> out;
            for (const auto& o : objects.byName())
                if (o.first != "req")
                    out[o.second] = standin::refCount(o.second);
            return out;
        };
        for (const auto& r : results) {
            SCOPED_TRACE(r.call);
            const auto before = counts();
            const std::size_t live = standin::liveCount();
            standin::clearJournal();
            EXPECT_EQ(script.error(r.call), "Lua error 2: Trying to use unregistered class");
            EXPECT_EQ(standin::journal(r.function).size(), 1u) << "the WebKit2 function ran first";
            script.collect();
            EXPECT_EQ(counts(), before);
            EXPECT_EQ(standin::liveCount(), live);
        }
        for (const char* call : {"WKBundlePage.canHandleRequest(nil)", "WKBundleFrame.forJavaScriptContext(nil)",
                                 "WKBundleNodeHandle.create(nil, nil)", "frame:copyCounterValue(nil)"}) {
            standin::clearJournal();
            EXPECT_EQ(script.error(call).rfind("Lua error 2: No matching overload found", 0), 0u) << call;
            EXPECT_EQ(boundCalls(), std::vector<std::string>{}) << call;
        }
        EXPECT_EQ(script.describe("frame:copyURL()"), "string https://bank.example/login");
    }
    standin::reset();
    EXPECT_EQ(standin::liveCount(), 0u);
}

}  // namespace
