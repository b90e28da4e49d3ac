// Script bindings of the WebKit2 objects that are not particular to the injected bundle: arrays,
// load errors, URL requests and URL responses. The classes' functions, one row each, are listed in
// Webkit2SharedApiRows.h.
#pragma once

struct lua_State;

// Adds the classes WKArray, WKError, WKURLRequest and WKURLResponse to the global table of L.
void registerWebkit2SharedApi(lua_State* L);
