// Test control of the stand-in's injected-bundle objects, beside StandinControl.h (whose fields,
// journal, ledger and NULL switch they share). Only tests, benchmarks and tools include this.
//
// Field names follow the getters ("URL" for WKBundleFrameCopyURL, "IsMainFrame", "BackListCount",
// "ItemAtIndex:<index>" for a back-forward list's items, "MainFrame", "PageGroup"); a setter of the
// API writes the field that its getter reads ("TextZoomFactor", "HTMLInputElementAutofilled",
// "IsTrackingRepaints"). Class functions read the global store (object NULL): "CanHandleRequest".
//
// Script side: each frame makes, the first time it is asked and once per script world, a real
// JavaScriptCore global context in one context group shared by all frames. Its global object has a
// `document` with `title` ("") and `forms` ([]) and whatever setDocumentProperty adds. The frame
// holds the context in the field "JavaScriptContext" (normal world) or
// "JavaScriptContextForWorld:<serial of the world>" and releases it when it dies; a test may store
// a context of its own there instead (setContext). WKBundleFrameForJavaScriptContext finds the
// frame of every context that a frame gave out and still holds. A node's or range's wrapper in a world is made
// once per context and kept alive by the node or range until it dies:
// - by default a plain object with the properties outerHTML, tagName, type, value and name (for a
//   range: text), each the node's field of that name (text, number or boolean; "" when unset);
// - when the node has the text field "JavaScriptWrapper", the value of that script evaluated in
//   the context (any value: `42`, `({outerHTML: 7})`); a changed script makes a new wrapper.
// WKBundleScriptWorldClearWrappers makes the world's next wrappers new objects.
#pragma once

#include "StandinControl.h"

#include <WebKit2/WKBundle.h>

#include <cstddef>
#include <string>

namespace standin {

// A page with its main frame, page group, back-forward list and inspector, which the page owns;
// the main frame links back to its page. One reference for the caller.
WKBundlePageRef createPage();
// A new frame owned by parent (one more item of its "ChildFrames" array), linked to parent
// ("ParentFrame") and to parent's page ("Page"). Borrowed from parent.
WKBundleFrameRef appendChildFrame(WKBundleFrameRef parent);
// A field naming target without owning it; reads NULL once target is gone.
void setLink(WKTypeRef object, const std::string& field, WKTypeRef target);

// document[name] = (expression) in each of the frame's contexts, now and in those made later, in
// the order set. Aborts when the expression throws.
void setDocumentProperty(WKBundleFrameRef frame, const std::string& name, const std::string& expression);

// The one group of every frame's contexts, made when needed and given up when the last frame
// that made a context dies.
JSContextGroupRef contextGroup();
// Contexts made by frames that are still alive.
std::size_t frameContextCount();

// How the journal writes script contexts and values: "JSGlobalContext@0x..", "JSValue@0x..".
std::string describeContext(JSContextRef context);
std::string describeValue(JSValueRef value);

}  // namespace standin
