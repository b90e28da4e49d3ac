// The class table of a WebKit2 script class holds its class functions; the binding runtime looks up
// only those there. Sharing the methods with it lets Class.method(object, ...) work like
// object:method(...), and a method called there without its object (WKBundlePage.getMainFrame())
// fails as every call with the wrong arguments does, with the no-matching-overload error.
#pragma once

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/luabind.hpp>

namespace WrappedForLuabind {

// Copies the methods of the class registered on `id` into its class table, keeping class functions
// of the same name. Does nothing when no class is registered on `id` in this state.
void shareMethodsWithClassTable(lua_State* L, luabind::detail::class_id id);

template <typename Handle> void shareMethodsWithClassTable(lua_State* L)
{
    shareMethodsWithClassTable(L, luabind::detail::registered_class<Handle>::id);
}

}  // namespace WrappedForLuabind
