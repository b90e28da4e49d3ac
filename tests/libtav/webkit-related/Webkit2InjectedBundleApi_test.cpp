#include "BundleScript.h"

#include <gtest/gtest.h>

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
    const char* function;   // the WebKit2 function it must call
    const char* arguments;  // its arguments, as the journal writes them
    const char* result;     // as BundleScript::describe gives it
    const char* is;         // for an object result: the fixture object it must be ("" for a new one)
    bool nullable;          // an object, string or URL result
};

const char* const kNone = nullptr;

// Every function of the twelve classes, in the order they are registered.
const Row rows[] = {
    {"list:copyItemAtIndex(-1)", "WKBundleBackForwardListCopyItemAtIndex", "{list}, -1", "object WKBundleBackForwardListItem", "item", true},
    {"list:getBackListCount()", "WKBundleBackForwardListGetBackListCount", "{list}", "number 3", kNone, false},
    {"list:getForwardListCount()", "WKBundleBackForwardListGetForwardListCount", "{list}", "number 4294967295", kNone, false},
    {"list:clear()", "WKBundleBackForwardListClear", "{list}", "nothing", kNone, false},
    {"WKBundleBackForwardList.getTypeID()", "WKBundleBackForwardListGetTypeID", "", "number 8", kNone, false},

    {"item:isSame(item2)", "WKBundleBackForwardListItemIsSame", "{item}, {item2}", "boolean false", kNone, false},
    {"item:copyOriginalURL()", "WKBundleBackForwardListItemCopyOriginalURL", "{item}", "string http://orig.example/", kNone, true},
    {"item:copyURL()", "WKBundleBackForwardListItemCopyURL", "{item}", "string http://item.example/", kNone, true},
    {"item:copyTitle()", "WKBundleBackForwardListItemCopyTitle", "{item}", "string Item title", kNone, true},
    {"item:copyTarget()", "WKBundleBackForwardListItemCopyTarget", "{item}", "string _self", kNone, true},
    {"item:isTargetItem()", "WKBundleBackForwardListItemIsTargetItem", "{item}", "boolean true", kNone, false},
    {"item:isInPageCache()", "WKBundleBackForwardListItemIsInPageCache", "{item}", "boolean true", kNone, false},
    {"item:hasCachedPageExpired()", "WKBundleBackForwardListItemHasCachedPageExpired", "{item}", "boolean true", kNone, false},
    {"item:copyChildren()", "WKBundleBackForwardListItemCopyChildren", "{item}", "object WKArray", "", true},
    {"WKBundleBackForwardListItem.getTypeID()", "WKBundleBackForwardListItemGetTypeID", "", "number 9", kNone, false},

    {"ext:getFrame()", "WKBundleDOMWindowExtensionGetFrame", "{ext}", "object WKBundleFrame", "frame", true},
    {"ext:getScriptWorld()", "WKBundleDOMWindowExtensionGetScriptWorld", "{ext}", "object WKBundleScriptWorld", "world", true},
    {"WKBundleDOMWindowExtension.getTypeID()", "WKBundleDOMWindowExtensionGetTypeID", "", "number 10", kNone, false},
    {"WKBundleDOMWindowExtension.create(frame, world)", "WKBundleDOMWindowExtensionCreate", "{frame}, {world}", "object WKBundleDOMWindowExtension", "", true},

    {"frame:isMainFrame()", "WKBundleFrameIsMainFrame", "{frame}", "boolean true", kNone, false},
    {"child:getParentFrame()", "WKBundleFrameGetParentFrame", "{child}", "object WKBundleFrame", "frame", true},
    {"frame:copyChildFrames()", "WKBundleFrameCopyChildFrames", "{frame}", "object WKArray", "", true},
    {"frame:copyName()", "WKBundleFrameCopyName", "{frame}", "string main", kNone, true},
    {"frame:copyURL()", "WKBundleFrameCopyURL", "{frame}", "string https://bank.example/login", kNone, true},
    {"frame:copyProvisionalURL()", "WKBundleFrameCopyProvisionalURL", "{frame}", "string https://bank.example/next", kNone, true},
    {"frame:getFrameLoadState()", "WKBundleFrameGetFrameLoadState", "{frame}", "number 2", kNone, false},
    {"frame:getJavaScriptContext()", "WKBundleFrameGetJavaScriptContext", "{frame}", "object JSGlobalContext", "", true},
    {"frame:getJavaScriptContextForWorld(world)", "WKBundleFrameGetJavaScriptContextForWorld", "{frame}, {world}", "object JSGlobalContext", "", true},
    {"frame:getJavaScriptWrapperForNodeForWorld(node, world)", "WKBundleFrameGetJavaScriptWrapperForNodeForWorld", "{frame}, {node}, {world}", "object JSValue", "", true},
    {"frame:getJavaScriptWrapperForRangeForWorld(range, world)", "WKBundleFrameGetJavaScriptWrapperForRangeForWorld", "{frame}, {range}, {world}", "object JSValue", "", true},
    {"frame:getPage()", "WKBundleFrameGetPage", "{frame}", "object WKBundlePage", "page", true},
    {"frame:allowsFollowingLink('https://x.example/')", "WKBundleFrameAllowsFollowingLink", "{frame}, WKURL\"https://x.example/\"", "boolean true", kNone, false},
    {"frame:hasHorizontalScrollbar()", "WKBundleFrameHasHorizontalScrollbar", "{frame}", "boolean true", kNone, false},
    {"frame:hasVerticalScrollbar()", "WKBundleFrameHasVerticalScrollbar", "{frame}", "boolean true", kNone, false},
    {"frame:copySuggestedFilenameForResourceWithURL('https://bank.example/a.pdf')", "WKBundleFrameCopySuggestedFilenameForResourceWithURL", "{frame}, WKURL\"https://bank.example/a.pdf\"", "string a.pdf", kNone, true},
    {"frame:copyMIMETypeForResourceWithURL('https://bank.example/a.pdf')", "WKBundleFrameCopyMIMETypeForResourceWithURL", "{frame}, WKURL\"https://bank.example/a.pdf\"", "string application/pdf", kNone, true},
    {"frame:copyInnerText()", "WKBundleFrameCopyInnerText", "{frame}", "string Sign in", kNone, true},
    {"frame:copyCounterValue(obj)", "WKBundleFrameCopyCounterValue", "{frame}, {obj}", "string 3.", kNone, true},
    {"frame:getPendingUnloadCount()", "WKBundleFrameGetPendingUnloadCount", "{frame}", "number 1", kNone, false},
    {"frame:copyLayerTreeAsText()", "WKBundleFrameCopyLayerTreeAsText", "{frame}", "string (layers)", kNone, true},
    {"frame:clearOpener()", "WKBundleFrameClearOpener", "{frame}", "nothing", kNone, false},
    {"frame:stopLoading()", "WKBundleFrameStopLoading", "{frame}", "nothing", kNone, false},
    {"frame:containsAnyFormElements()", "WKBundleFrameContainsAnyFormElements", "{frame}", "boolean true", kNone, false},
    {"frame:containsAnyFormControls()", "WKBundleFrameContainsAnyFormControls", "{frame}", "boolean true", kNone, false},
    {"frame:setTextDirection('rtl')", "WKBundleFrameSetTextDirection", "{frame}, WKString\"rtl\"", "nothing", kNone, false},
    {"frame:callShouldCloseOnWebView()", "WKBundleFrameCallShouldCloseOnWebView", "{frame}", "boolean true", kNone, false},
    {"frame:handlesPageScaleGesture()", "WKBundleFrameHandlesPageScaleGesture", "{frame}", "boolean true", kNone, false},
    {"WKBundleFrame.getTypeID()", "WKBundleFrameGetTypeID", "", "number 11", kNone, false},
    {"WKBundleFrame.forJavaScriptContext(ctx)", "WKBundleFrameForJavaScriptContext", "{ctx}", "object WKBundleFrame", "frame", true},

    {"hit:copyNodeHandle()", "WKBundleHitTestResultCopyNodeHandle", "{hit}", "object WKBundleNodeHandle", "node", true},
    {"hit:getFrame()", "WKBundleHitTestResultGetFrame", "{hit}", "object WKBundleFrame", "frame", true},
    {"hit:getTargetFrame()", "WKBundleHitTestResultGetTargetFrame", "{hit}", "object WKBundleFrame", "child", true},
    {"hit:copyAbsoluteImageURL()", "WKBundleHitTestResultCopyAbsoluteImageURL", "{hit}", "string https://bank.example/logo.png", kNone, true},
    {"hit:copyAbsolutePDFURL()", "WKBundleHitTestResultCopyAbsolutePDFURL", "{hit}", "string https://bank.example/terms.pdf", kNone, true},
    {"hit:copyAbsoluteLinkURL()", "WKBundleHitTestResultCopyAbsoluteLinkURL", "{hit}", "string https://evil.example/", kNone, true},
    {"hit:copyAbsoluteMediaURL()", "WKBundleHitTestResultCopyAbsoluteMediaURL", "{hit}", "string https://bank.example/intro.webm", kNone, true},
    {"hit:getIsSelected()", "WKBundleHitTestResultGetIsSelected", "{hit}", "boolean true", kNone, false},
    {"hit:copyLinkLabel()", "WKBundleHitTestResultCopyLinkLabel", "{hit}", "string Log in", kNone, true},
    {"hit:copyLinkTitle()", "WKBundleHitTestResultCopyLinkTitle", "{hit}", "string Sign in to your bank", kNone, true},
    {"WKBundleHitTestResult.getTypeID()", "WKBundleHitTestResultGetTypeID", "", "number 12", kNone, false},

    {"inspector:show()", "WKBundleInspectorShow", "{inspector}", "nothing", kNone, false},
    {"inspector:close()", "WKBundleInspectorClose", "{inspector}", "nothing", kNone, false},
    {"inspector:evaluateScriptForTest(-7, 'x()')", "WKBundleInspectorEvaluateScriptForTest", "{inspector}, -7, WKString\"x()\"", "nothing", kNone, false},
    {"inspector:setPageProfilingEnabled(true)", "WKBundleInspectorSetPageProfilingEnabled", "{inspector}, true", "nothing", kNone, false},
    {"WKBundleInspector.getTypeID()", "WKBundleInspectorGetTypeID", "", "number 13", kNone, false},

    {"nav:getNavigationType()", "WKBundleNavigationActionGetNavigationType", "{nav}", "number 1", kNone, false},
    {"nav:getEventModifiers()", "WKBundleNavigationActionGetEventModifiers", "{nav}", "number 6", kNone, false},
    {"nav:getEventMouseButton()", "WKBundleNavigationActionGetEventMouseButton", "{nav}", "number -1", kNone, false},
    {"nav:copyHitTestResult()", "WKBundleNavigationActionCopyHitTestResult", "{nav}", "object WKBundleHitTestResult", "hit", true},
    {"nav:copyFormElement()", "WKBundleNavigationActionCopyFormElement", "{nav}", "object WKBundleNodeHandle", "node", true},
    {"WKBundleNavigationAction.getTypeID()", "WKBundleNavigationActionGetTypeID", "", "number 14", kNone, false},

    {"node:copyDocument()", "WKBundleNodeHandleCopyDocument", "{node}", "object WKBundleNodeHandle", "document", true},
    {"node:setHTMLInputElementValueForUser('secret')", "WKBundleNodeHandleSetHTMLInputElementValueForUser", "{node}, WKString\"secret\"", "nothing", kNone, false},
    {"node:getHTMLInputElementAutofilled()", "WKBundleNodeHandleGetHTMLInputElementAutofilled", "{node}", "boolean true", kNone, false},
    {"node:setHTMLInputElementAutofilled(false)", "WKBundleNodeHandleSetHTMLInputElementAutofilled", "{node}, false", "nothing", kNone, false},
    {"node:getHTMLInputElementLastChangeWasUserEdit()", "WKBundleNodeHandleGetHTMLInputElementLastChangeWasUserEdit", "{node}", "boolean true", kNone, false},
    {"node:getHTMLTextAreaElementLastChangeWasUserEdit()", "WKBundleNodeHandleGetHTMLTextAreaElementLastChangeWasUserEdit", "{node}", "boolean true", kNone, false},
    {"node:copyHTMLTableCellElementCellAbove()", "WKBundleNodeHandleCopyHTMLTableCellElementCellAbove", "{node}", "object WKBundleNodeHandle", "document", true},
    {"node:copyDocumentFrame()", "WKBundleNodeHandleCopyDocumentFrame", "{node}", "object WKBundleFrame", "frame", true},
    {"node:copyHTMLFrameElementContentFrame()", "WKBundleNodeHandleCopyHTMLFrameElementContentFrame", "{node}", "object WKBundleFrame", "child", true},
    {"node:copyHTMLIFrameElementContentFrame()", "WKBundleNodeHandleCopyHTMLIFrameElementContentFrame", "{node}", "object WKBundleFrame", "child", true},
    {"WKBundleNodeHandle.getTypeID()", "WKBundleNodeHandleGetTypeID", "", "number 15", kNone, false},
    {"WKBundleNodeHandle.create(ctx, obj)", "WKBundleNodeHandleCreate", "{ctx}, {obj}", "object WKBundleNodeHandle", "node", true},

    {"group:copyIdentifier()", "WKBundlePageGroupCopyIdentifier", "{group}", "string bank-group", kNone, true},
    {"WKBundlePageGroup.getTypeID()", "WKBundlePageGroupGetTypeID", "", "number 16", kNone, false},

    {"page:willEnterFullScreen()", "WKBundlePageWillEnterFullScreen", "{page}", "nothing", kNone, false},
    {"page:didEnterFullScreen()", "WKBundlePageDidEnterFullScreen", "{page}", "nothing", kNone, false},
    {"page:willExitFullScreen()", "WKBundlePageWillExitFullScreen", "{page}", "nothing", kNone, false},
    {"page:didExitFullScreen()", "WKBundlePageDidExitFullScreen", "{page}", "nothing", kNone, false},
    {"page:getPageGroup()", "WKBundlePageGetPageGroup", "{page}", "object WKBundlePageGroup", "group", true},
    {"page:getMainFrame()", "WKBundlePageGetMainFrame", "{page}", "object WKBundleFrame", "frame", true},
    {"page:getBackForwardList()", "WKBundlePageGetBackForwardList", "{page}", "object WKBundleBackForwardList", "list", true},
    {"page:setUnderlayPage(page2)", "WKBundlePageSetUnderlayPage", "{page}, {page2}", "nothing", kNone, false},
    {"page:hasLocalDataForURL('https://bank.example/')", "WKBundlePageHasLocalDataForURL", "{page}, WKURL\"https://bank.example/\"", "boolean true", kNone, false},
    {"page:findString('needle', 16)", "WKBundlePageFindString", "{page}, WKString\"needle\", 16", "boolean true", kNone, false},
    {"page:getBackingScaleFactor()", "WKBundlePageGetBackingScaleFactor", "{page}", "number 2", kNone, false},
    {"page:listenForLayoutMilestones(7)", "WKBundlePageListenForLayoutMilestones", "{page}, 7", "nothing", kNone, false},
    {"page:getInspector()", "WKBundlePageGetInspector", "{page}", "object WKBundleInspector", "inspector", true},
    {"page:stopLoading()", "WKBundlePageStopLoading", "{page}", "nothing", kNone, false},
    {"page:setDefersLoading(true)", "WKBundlePageSetDefersLoading", "{page}, true", "nothing", kNone, false},
    {"page:isEditingCommandEnabled('Copy')", "WKBundlePageIsEditingCommandEnabled", "{page}, WKString\"Copy\"", "boolean true", kNone, false},
    {"page:clearMainFrameName()", "WKBundlePageClearMainFrameName", "{page}", "nothing", kNone, false},
    {"page:close()", "WKBundlePageClose", "{page}", "nothing", kNone, false},
    {"page:copyRenderTreeExternalRepresentation()", "WKBundlePageCopyRenderTreeExternalRepresentation", "{page}", "string layer at (0,0)", kNone, true},
    {"page:executeEditingCommand('InsertText', 'x')", "WKBundlePageExecuteEditingCommand", "{page}, WKString\"InsertText\", WKString\"x\"", "nothing", kNone, false},
    {"page:getTextZoomFactor()", "WKBundlePageGetTextZoomFactor", "{page}", "number 1.25", kNone, false},
    {"page:setTextZoomFactor(1.5)", "WKBundlePageSetTextZoomFactor", "{page}, 1.5", "nothing", kNone, false},
    {"page:getPageZoomFactor()", "WKBundlePageGetPageZoomFactor", "{page}", "number 0.75", kNone, false},
    {"page:setPageZoomFactor(2)", "WKBundlePageSetPageZoomFactor", "{page}, 2", "nothing", kNone, false},
    {"page:forceRepaint()", "WKBundlePageForceRepaint", "{page}", "nothing", kNone, false},
    {"page:getRenderTreeSize()", "WKBundlePageGetRenderTreeSize", "{page}", "number 1099511627776", kNone, false},
    {"page:setPaintedObjectsCounterThreshold(4294967296)", "WKBundlePageSetPaintedObjectsCounterThreshold", "{page}, 4294967296", "nothing", kNone, false},
    {"page:setTracksRepaints(true)", "WKBundlePageSetTracksRepaints", "{page}, true", "nothing", kNone, false},
    {"page:isTrackingRepaints()", "WKBundlePageIsTrackingRepaints", "{page}", "boolean true", kNone, false},
    {"page:resetTrackedRepaints()", "WKBundlePageResetTrackedRepaints", "{page}", "nothing", kNone, false},
    {"page:copyTrackedRepaintRects()", "WKBundlePageCopyTrackedRepaintRects", "{page}", "object WKArray", "", true},
    {"page:setComposition('ab', -1, 2)", "WKBundlePageSetComposition", "{page}, WKString\"ab\", -1, 2", "nothing", kNone, false},
    {"page:hasComposition()", "WKBundlePageHasComposition", "{page}", "boolean true", kNone, false},
    {"page:confirmComposition()", "WKBundlePageConfirmComposition", "{page}", "nothing", kNone, false},
    {"page:confirmCompositionWithText('done')", "WKBundlePageConfirmCompositionWithText", "{page}, WKString\"done\"", "nothing", kNone, false},
    {"page:canShowMIMEType('text/html')", "WKBundlePageCanShowMIMEType", "{page}, WKString\"text/html\"", "boolean true", kNone, false},
    {"page:copyContextMenuItemTitles()", "WKBundlePageCopyContextMenuItemTitles", "{page}", "object WKArray", "", true},
    {"WKBundlePage.getTypeID()", "WKBundlePageGetTypeID", "", "number 17", kNone, false},
    {"WKBundlePage.canHandleRequest(req)", "WKBundlePageCanHandleRequest", "{req}", "boolean true", kNone, false},

    {"WKBundleRangeHandle.getTypeID()", "WKBundleRangeHandleGetTypeID", "", "number 18", kNone, false},
    {"WKBundleRangeHandle.create(ctx, robj)", "WKBundleRangeHandleCreate", "{ctx}, {robj}", "object WKBundleRangeHandle", "range", true},

    {"world:clearWrappers()", "WKBundleScriptWorldClearWrappers", "{world}", "nothing", kNone, false},
    {"WKBundleScriptWorld.getTypeID()", "WKBundleScriptWorldGetTypeID", "", "number 19", kNone, false},
    {"WKBundleScriptWorld.createWorld()", "WKBundleScriptWorldCreateWorld", "", "object WKBundleScriptWorld", "", true},
    {"WKBundleScriptWorld.normalWorld()", "WKBundleScriptWorldNormalWorld", "", "object WKBundleScriptWorld", "", true},
};

bool isWrapperRow(const Row& row)
{
    return std::string(row.function).find("GetJavaScriptWrapper") != std::string::npos;
}

TEST_F(BundleApi, EachFunctionCallsItsWebKitFunctionAndKeepsTheLedger)
{
    ASSERT_EQ(sizeof rows / sizeof *rows, 130u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        const auto before = counts();
        const std::size_t liveBefore = standin::liveCount();
        standin::clearJournal();

        EXPECT_EQ(script->describe(row.expression), row.result);

        std::vector<std::string> expected{std::string(row.function) + "(" + expand(row.arguments) + ")"};
        if (isWrapperRow(row))  // the value is kept alive with the context of its world
            expected.push_back(expand("WKBundleFrameGetJavaScriptContextForWorld({frame}, {world})"));
        EXPECT_EQ(boundCalls(), expected);

        const WKTypeRef held = wktest::heldObject(script->get("__result"));
        if (before.count(held))
            EXPECT_EQ(standin::refCount(held), before.at(held) + 1) << "a result holds other than one reference";
        if (row.is && *row.is)
            EXPECT_EQ(held, objects->byName().at(row.is));
        if (row.is && std::string(row.result).rfind("object WK", 0) == 0)
            ASSERT_TRUE(held);
        const long whileHeld = held ? standin::refCount(held) : 0;

        script->run("__result = nil");
        script->collect();
        EXPECT_EQ(counts(), before) << "a result kept a reference after it was collected";
        if (held)
            EXPECT_EQ(standin::refCount(held), whileHeld - 1) << "the script object held other than one reference";
        EXPECT_EQ(standin::liveCount(), liveBefore);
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

}  // namespace
