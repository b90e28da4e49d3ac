#include "libtav/StandardTypes.h"

#include "commons/Logging.h"
#include "commons/UrlUtils.h"
#include "libtav/Levenshtein.h"
#include "libtav/webkit-related/WKConversions.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>

#include <string>

void registerStandardTypes(lua_State* L)
{
    using luabind::def;
    std::string (*wkStringToString)(WebKit::WKRetainPtr<WKStringRef>) = &toString;

    // clang-format off
    luabind::module(L)[
        luabind::namespace_("AntiPhishingSolution")[
            def("levenshteinDistance", &levenshteinDistance<std::string>)
        ],
        luabind::namespace_("URL")[
            def("decode", &uri_decode),
            def("encode", &uri_encode)
        ],
        def("toString", wkStringToString),
        def("getDiffTime", &get_diff_time),
        def("getTimePoint", &get_time_point),
        def("writeToLog", &write_to_log),
        luabind::class_<TimePoint>("TimePoint"),
        def("systemTime", &system_time)
    ];
    // clang-format on
}
