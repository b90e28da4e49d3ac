// A Lua state with the WebKit2 injected-bundle, shared-API and JavaScriptCore bindings over the
// WebKit2 stand-in, and a page with every kind of bundle object around it, for the bundle tests.
#pragma once

#include "WebKitScript.h"

#include "libtav/JavaScriptCoreApiRows.h"
#include "libtav/webkit-related/Webkit2InjectedBundleApiRows.h"

#include "StandinBundle.h"

#include <luabind/class_info.hpp>

#include <map>
#include <string>
#include <vector>

namespace wktest {

// Which registrations a state gets besides the injected bundle's.
enum class With { Everything, BundleOnly };

class BundleScript : public WebKitScript {
public:
    explicit BundleScript(With with = With::Everything) : WebKitScript(with == With::Everything)
    {
        if (with == With::Everything)
            registerJavaScriptCoreApi(L());
        registerWebkit2InjectedBundleApi(L());
        luabind::bind_class_info(L());
        // "object <class>" for script objects, otherwise as WebKitScript::describe.
        run(R"(
            function __describeClass(f)
                local text = __describe(f)
                if text == "object" then return "object " .. class_info(__result).name end
                return text
            end
        )");
    }

    std::string describe(const std::string& expression)
    {
        run("__text = __describeClass(function() return " + expression + " end)");
        return luabind::object_cast<std::string>(luabind::globals(L())["__text"]);
    }

    // The message of the error that the chunk raises; "" when it raises none.
    std::string error(const std::string& chunk)
    {
        try {
            run(chunk);
        } catch (const LuaError& e) {
            return e.what();
        }
        return "";
    }
};

// The WebKit2 object that a script object of a WebKit2 class holds; NULL for anything else.
template <typename... Refs> WKTypeRef heldOf(const luabind::object& value)
{
    WKTypeRef found = nullptr;
    auto one = [&](auto* handle) {
        if (!found && handle && handle->get())
            found = handle->get();
    };
    (one(luabind::object_cast_nothrow<WebKit::WKRetainPtr<Refs>*>(value).get_value_or(nullptr)), ...);
    return found;
}
inline WKTypeRef heldObject(const luabind::object& value)
{
    if (luabind::type(value) != LUA_TUSERDATA)
        return nullptr;
    return heldOf<WKBundleBackForwardListRef, WKBundleBackForwardListItemRef, WKBundleDOMWindowExtensionRef,
                  WKBundleFrameRef, WKBundleHitTestResultRef, WKBundleInspectorRef, WKBundleNavigationActionRef,
                  WKBundleNodeHandleRef, WKBundlePageGroupRef, WKBundlePageRef, WKBundleRangeHandleRef,
                  WKBundleScriptWorldRef, WKArrayRef, WKURLRequestRef>(value);
}

// A page with its main frame, a child frame, a second page, a back-forward list with two items,
// a DOM-window extension, a hit-test result, a navigation action, node and range handles, a
// created world and a request, every getter's field set. Numbers are set where their C type shows:
// unsigned results at 2^31 and above, int results negative, double results fractional. The fixture owns one reference to each
// object it made; the page owns what createPage made.
struct BundleObjects {
    BundleObjects()
    {
        using standin::setBool;
        using standin::setInteger;
        using standin::setObject;
        using standin::setReal;
        using standin::setText;
        auto own = [](WKTypeRef parent, const char* field, WKTypeRef o) {
            setObject(parent, field, o);
            WKRelease(o);
        };
        WKBundleScriptWorldNormalWorld();  // process-wide: made on first use, kept by the store
        page = standin::createPage();
        page2 = standin::createPage();
        frame = WKBundlePageGetMainFrame(page);
        group = WKBundlePageGetPageGroup(page);
        list = WKBundlePageGetBackForwardList(page);
        inspector = WKBundlePageGetInspector(page);
        child = standin::appendChildFrame(frame);

        setText(frame, "Name", "main");
        setText(frame, "URL", "https://bank.example/login");
        setText(frame, "ProvisionalURL", "https://bank.example/next");
        setInteger(frame, "FrameLoadState", 3000000000LL);
        for (const char* f :
             {"AllowsFollowingLink", "HasHorizontalScrollbar", "HasVerticalScrollbar", "ContainsAnyFormElements",
              "ContainsAnyFormControls", "CallShouldCloseOnWebView", "HandlesPageScaleGesture"})
            setBool(frame, f, true);
        setText(frame, "SuggestedFilenameForResourceWithURL", "a.pdf");
        setText(frame, "MIMETypeForResourceWithURL", "application/pdf");
        setText(frame, "InnerText", "Sign in");
        setText(frame, "CounterValue", "3.");
        setInteger(frame, "PendingUnloadCount", 2147483649LL);
        setText(frame, "LayerTreeAsText", "(layers)");
        setText(group, "Identifier", "bank-group");

        item =
            reinterpret_cast<WKBundleBackForwardListItemRef>(standin::create(standin::Type::BundleBackForwardListItem));
        item2 =
            reinterpret_cast<WKBundleBackForwardListItemRef>(standin::create(standin::Type::BundleBackForwardListItem));
        setObject(list, "ItemAtIndex:-1", item);
        setObject(list, "ItemAtIndex:0", item2);
        setInteger(list, "BackListCount", 2147483651LL);
        setInteger(list, "ForwardListCount", 4294967295LL);
        setText(item, "OriginalURL", "http://orig.example/");
        setText(item, "URL", "http://item.example/");
        setText(item, "Title", "Item title");
        setText(item, "Target", "_self");
        for (const char* f : {"IsTargetItem", "IsInPageCache", "HasCachedPageExpired"})
            setBool(item, f, true);
        own(item, "Children", standin::createArray({item2}));

        world = WKBundleScriptWorldCreateWorld();
        ext = WKBundleDOMWindowExtensionCreate(frame, world);

        node = reinterpret_cast<WKBundleNodeHandleRef>(standin::create(standin::Type::BundleNodeHandle));
        document = reinterpret_cast<WKBundleNodeHandleRef>(standin::create(standin::Type::BundleNodeHandle));
        range = reinterpret_cast<WKBundleRangeHandleRef>(standin::create(standin::Type::BundleRangeHandle));
        setText(node, "tagName", "INPUT");
        setText(node, "type", "password");
        setText(node, "name", "pw");
        setText(node, "value", "hunter2");
        setText(node, "outerHTML", "<input type=\"password\" name=\"pw\">");
        setText(range, "text", "selected words");
        setObject(node, "Document", document);
        setObject(node, "HTMLTableCellElementCellAbove", document);
        for (const char* f : {"DocumentFrame", "HTMLFrameElementContentFrame", "HTMLIFrameElementContentFrame"})
            setObject(node, f, f[0] == 'D' ? frame : child);
        for (const char* f : {"HTMLInputElementAutofilled", "HTMLInputElementLastChangeWasUserEdit",
                              "HTMLTextAreaElementLastChangeWasUserEdit"})
            setBool(node, f, true);

        hit = reinterpret_cast<WKBundleHitTestResultRef>(standin::create(standin::Type::BundleHitTestResult));
        setObject(hit, "NodeHandle", node);
        setObject(hit, "Frame", frame);
        setObject(hit, "TargetFrame", child);
        setText(hit, "AbsoluteImageURL", "https://bank.example/logo.png");
        setText(hit, "AbsolutePDFURL", "https://bank.example/terms.pdf");
        setText(hit, "AbsoluteLinkURL", "https://evil.example/");
        setText(hit, "AbsoluteMediaURL", "https://bank.example/intro.webm");
        setBool(hit, "IsSelected", true);
        setText(hit, "LinkLabel", "Log in");
        setText(hit, "LinkTitle", "Sign in to your bank");

        nav = reinterpret_cast<WKBundleNavigationActionRef>(standin::create(standin::Type::BundleNavigationAction));
        setInteger(nav, "NavigationType", 4294967294LL);
        setInteger(nav, "EventModifiers", 2147483654LL);
        setInteger(nav, "EventMouseButton", -1);
        setObject(nav, "HitTestResult", hit);
        setObject(nav, "FormElement", node);

        for (const char* f : {"HasLocalDataForURL", "FindString", "IsEditingCommandEnabled", "CanShowMIMEType"})
            setBool(page, f, true);
        setReal(page, "BackingScaleFactor", 1.5);
        setText(page, "RenderTreeExternalRepresentation", "layer at (0,0)");
        setReal(page, "TextZoomFactor", 1.25);
        setReal(page, "PageZoomFactor", 0.75);
        setInteger(page, "RenderTreeSize", 1LL << 40);
        own(page, "TrackedRepaintRects", standin::createArray({}));
        WKStringRef title = standin::createString("Copy");
        own(page, "ContextMenuItemTitles", standin::createArray({title}));
        WKRelease(title);
        setBool(nullptr, "CanHandleRequest", true);

        req = standin::createRequest("https://bank.example/login");
    }

    ~BundleObjects()
    {
        for (WKTypeRef o :
             {WKTypeRef(page), WKTypeRef(page2), WKTypeRef(item), WKTypeRef(item2), WKTypeRef(ext), WKTypeRef(hit),
              WKTypeRef(nav), WKTypeRef(node), WKTypeRef(document), WKTypeRef(range), WKTypeRef(world), WKTypeRef(req)})
            WKRelease(o);
    }
    BundleObjects(const BundleObjects&) = delete;
    BundleObjects& operator=(const BundleObjects&) = delete;

    // The objects by global name.
    std::map<std::string, WKTypeRef> byName() const
    {
        return {{"page", page},
                {"page2", page2},
                {"frame", frame},
                {"child", child},
                {"group", group},
                {"list", list},
                {"inspector", inspector},
                {"item", item},
                {"item2", item2},
                {"ext", ext},
                {"hit", hit},
                {"nav", nav},
                {"node", node},
                {"document", document},
                {"range", range},
                {"world", world},
                {"req", req}};
    }

    // Pushes every object into the script as a global of its name (the request only into a state
    // with the shared-API classes).
    void push(WebKitScript& script, With with = With::Everything) const
    {
        using WebKit::WKRetainPtr;
        script.set("page", WKRetainPtr<WKBundlePageRef>(page));
        script.set("page2", WKRetainPtr<WKBundlePageRef>(page2));
        script.set("frame", WKRetainPtr<WKBundleFrameRef>(frame));
        script.set("child", WKRetainPtr<WKBundleFrameRef>(child));
        script.set("group", WKRetainPtr<WKBundlePageGroupRef>(group));
        script.set("list", WKRetainPtr<WKBundleBackForwardListRef>(list));
        script.set("inspector", WKRetainPtr<WKBundleInspectorRef>(inspector));
        script.set("item", WKRetainPtr<WKBundleBackForwardListItemRef>(item));
        script.set("item2", WKRetainPtr<WKBundleBackForwardListItemRef>(item2));
        script.set("ext", WKRetainPtr<WKBundleDOMWindowExtensionRef>(ext));
        script.set("hit", WKRetainPtr<WKBundleHitTestResultRef>(hit));
        script.set("nav", WKRetainPtr<WKBundleNavigationActionRef>(nav));
        script.set("node", WKRetainPtr<WKBundleNodeHandleRef>(node));
        script.set("document", WKRetainPtr<WKBundleNodeHandleRef>(document));
        script.set("range", WKRetainPtr<WKBundleRangeHandleRef>(range));
        script.set("world", WKRetainPtr<WKBundleScriptWorldRef>(world));
        if (with == With::Everything)
            script.set("req", WKRetainPtr<WKURLRequestRef>(req));
    }

    WKBundlePageRef page, page2;
    WKBundleFrameRef frame, child;
    WKBundlePageGroupRef group;
    WKBundleBackForwardListRef list;
    WKBundleInspectorRef inspector;
    WKBundleBackForwardListItemRef item, item2;
    WKBundleDOMWindowExtensionRef ext;
    WKBundleHitTestResultRef hit;
    WKBundleNavigationActionRef nav;
    WKBundleNodeHandleRef node, document;
    WKBundleRangeHandleRef range;
    WKBundleScriptWorldRef world;
    WKURLRequestRef req;
};

}  // namespace wktest
