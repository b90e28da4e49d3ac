// Registration of the row lists of WKAdapters.h: a unit's classes in one luabind statement, each
// class with its methods (M and WM rows) and then its class functions (C and WC rows), under the
// script names of the rows.
#pragma once

#include "libtav/webkit-related/ClassTable.h"
#include "libtav/webkit-related/WKAdapters.h"

#include <luabind/luabind.hpp>

#include <cctype>
#include <cstring>
#include <string>

namespace WrappedForLuabind {
namespace rows {

// The script name of a row: its name with the first letter lower-cased (copyURL for CopyURL), but
// httpStatusCode for HTTPStatusCode, the one name of the bindings that the rule does not give.
inline std::string scriptName(const char* name)
{
    if (std::strcmp(name, "HTTPStatusCode") == 0)
        return "httpStatusCode";
    std::string s(name);
    s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace rows
}  // namespace WrappedForLuabind

// The binding runtime keeps the names it is given: each script name is made once and kept.
#define TAV_ROW_SCRIPT_NAME(Name) \
    [] { \
        static const std::string n = ::WrappedForLuabind::rows::scriptName(#Name); \
        return n.c_str(); \
    }()
#define TAV_ROW_METHOD(Prefix, Name) .def(TAV_ROW_SCRIPT_NAME(Name), ::WrappedForLuabind::Prefix##Name)
#define TAV_ROW_CLASS_FUNCTION(Prefix, Name) \
    , ::luabind::def(TAV_ROW_SCRIPT_NAME(Name), ::WrappedForLuabind::Prefix##Name)
#define TAV_ROW_CLASS(Class, Handle, TABLE) \
    , ::luabind::class_<Handle>(#Class) TABLE(TAV_ROW_METHOD, TAV_ROW_NONE, TAV_ROW_METHOD, TAV_ROW_NONE) \
          .scope[::luabind::scope() TABLE(TAV_ROW_NONE, TAV_ROW_CLASS_FUNCTION, TAV_ROW_NONE, TAV_ROW_CLASS_FUNCTION)]

// Every class of a unit's class list in one registration into the global table of L.
#define TAV_ROW_REGISTER(L, CLASSES) ::luabind::module(L)[::luabind::scope() CLASSES(TAV_ROW_CLASS)]

// For CLASSES(TAV_ROW_SHARE_METHODS) in a registration function whose state is L: Class.method(object)
// works like object:method() for every class of the list (ClassTable.h).
#define TAV_ROW_SHARE_METHODS(Class, Handle, TABLE) ::WrappedForLuabind::shareMethodsWithClassTable<Handle>(L);

// The number of rows of a class list, for a unit to check against its vocabulary.
#define TAV_ROW_COUNT_ROW(Prefix, Name) +1
#define TAV_ROW_COUNT_CLASS(Class, Handle, TABLE) \
    TABLE(TAV_ROW_COUNT_ROW, TAV_ROW_COUNT_ROW, TAV_ROW_COUNT_ROW, TAV_ROW_COUNT_ROW)
#define TAV_ROW_COUNT(CLASSES) (0 CLASSES(TAV_ROW_COUNT_CLASS))
