// JavaScriptCore strings, contexts, objects and values for rules. The classes' functions, one row
// each, are listed in JavaScriptCoreApiRows.h. A host that pushes values or objects into a state
// takes their converters from webkit-related/WKConversions.h.
#pragma once

struct lua_State;

// Adds the classes JSString, JSGlobalContext, JSObject and JSValue to the global table of L.
void registerJavaScriptCoreApi(lua_State* L);
