// Plain helpers for rules: the edit distance (AntiPhishingSolution.levenshteinDistance),
// percent-encoding (URL.encode, URL.decode), the WebKit2 string round trip (toString), steady-clock
// timing (getTimePoint, getDiffTime, class TimePoint), the wall clock (systemTime) and the device
// record log (writeToLog).
#pragma once

#include <luabind/lua_include.hpp>

void registerStandardTypes(lua_State* L);
