// The WebKit2 road: the host pushes a request into a Lua state, a rule reads it and derives a
// changed copy, and an action record travels as a WebKit2 array and back. The request comes from
// the WebKit2 stand-in, as the browser would hand it over.
#include "libtav/ExecutionContext.h"
#include "libtav/webkit-related/WKConversions.h"
#include "libtav/webkit-related/Webkit2SharedApi.h"
#include "libtav/webkit-related/notifications.h"

#include "StandinControl.h"

#include <cstdio>
#include <string>

void webkitDemo(const std::string& url)
{
    try {
        auto request = WebKit::WKRetainPtr<WKURLRequestRef>::adopt(standin::createRequest(url));
        ExecutionContext ctx;
        registerWebkit2SharedApi(ctx.luaState);
        const char* rule =
            "return function(req)\n"
            "  local tagged = req:copyAndSetHeader('X-Checked', 'yes')\n"
            "  return req:copyURL(), tagged:getHeader('X-Checked')\n"
            "end";
        luaL_loadstring(ctx.luaState, rule);
        ctx.stackCall(0, 1);
        luabind::object(ctx.luaState, request).push(ctx.luaState);
        ctx.stackCall(1, 2);
        std::printf("webkit: rule read %s, derived request has X-Checked: %s\n", lua_tostring(ctx.luaState, -2),
                    lua_tostring(ctx.luaState, -1));
        lua_settop(ctx.luaState, 0);

        auto message = WebKit::WKRetainPtr<WKTypeRef>::adopt(createSerialization(action_id_t{1, url, "blocked", 2}));
        action_id_t received{};
        restoreFromSerialization(received, message.get());
        std::printf("webkit: action record %u '%s' '%s' %u\n", received.first_number, received.first_text.c_str(),
                    received.second_text.c_str(), received.second_number);
    } catch (const std::exception& e) {
        std::printf("webkit: %s\n", e.what());
    }
}
