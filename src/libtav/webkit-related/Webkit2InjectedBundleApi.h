// Script bindings of the WebKit2 injected bundle's objects: pages, frames, back-forward lists and
// their items, hit-test results, navigation actions, DOM node and range handles, the inspector,
// page groups, script worlds and DOM-window extensions. The classes' functions, one row each, are
// listed in Webkit2InjectedBundleApiRows.h.
#pragma once

struct lua_State;

// Adds the twelve classes to the global table of L. The functions that take or return arrays,
// requests, contexts, objects or values need registerWebkit2SharedApi and
// registerJavaScriptCoreApi on the same state.
void registerWebkit2InjectedBundleApi(lua_State* L);
