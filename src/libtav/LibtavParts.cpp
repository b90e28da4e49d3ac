#include "libtav/LibtavParts.h"

#include "libtav/Database.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

namespace {

// The short forms answer from the cache once a full read has built it: rules test membership on
// every page, and rereading the whole table each time would put a scan on that path. A rule that
// needs to see its own inserts asks with the flag false once.
const bool kShortFormsUseCache = true;

// The script methods take the bound class itself as receiver: the two classes have no registered
// base, so a method of one must not accept the other.
template <class T> bool isInSet(T& db, const std::string& set, const std::string& value, bool useCache)
{
    return db.stringIsInSet(set, value, useCache);
}

template <class T> bool isInSetShort(T& db, const std::string& set, const std::string& value)
{
    return db.stringIsInSet(set, value, kShortFormsUseCache);
}

luabind::object toTable(lua_State* L, const std::vector<std::string>& values)
{
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        lua_pushlstring(L, values[i].data(), values[i].size());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return table;
}

template <class T> luabind::object loadSet(T& db, const std::string& set, bool useCache, lua_State* L)
{
    return toTable(L, db.loadStringSet(set, useCache));
}

template <class T> luabind::object loadSetShort(T& db, const std::string& set, lua_State* L)
{
    return toTable(L, db.loadStringSet(set, kShortFormsUseCache));
}

template <class T> void insertIntoSet(T& db, const std::string& set, const std::string& value)
{
    db.insertIntoStringSet(set, value);
}

template <class T> luabind::class_<T> databaseClass(const char* name)
{
    return luabind::class_<T>(name)
        .def("stringIsInSet", &isInSetShort<T>)
        .def("stringIsInSet", &isInSet<T>)
        .def("loadStringSet", &loadSetShort<T>)
        .def("loadStringSet", &loadSet<T>)
        .def("insertIntoStringSet", &insertIntoSet<T>);
}

}  // namespace

void registerLibtavParts(lua_State* L)
{
    luabind::module(L)[databaseClass<DecisionMakingDatabase>("DecisionMakingDatabase"),
                       databaseClass<PrivateDatabase>("PrivateDatabase")];
}
