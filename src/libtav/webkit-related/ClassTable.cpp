#include "libtav/webkit-related/ClassTable.h"

#include "libtav/webkit-related/WKConversions.h"

#include <luabind/lua_include.hpp>

namespace WrappedForLuabind {

void shareMethodsWithClassTable(lua_State* L, luabind::detail::class_id id)
{
    luabind::detail::class_rep* crep = luabind::tav_detail::registeredClass(L, id);
    if (!crep)
        return;
    crep->get_default_table(L);  // class functions
    crep->get_table(L);  // methods
    lua_pushnil(L);
    while (lua_next(L, -2)) {  // [functions, methods, name, method]
        lua_pushvalue(L, -2);
        lua_rawget(L, -5);
        const bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!taken && lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -5);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
}

}  // namespace WrappedForLuabind
