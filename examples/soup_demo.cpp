// A rule over an HTTP message of the URL: it reads the message's URI through the libsoup
// bindings, converts and tests the host, measures how far the host is from a well-known one, and
// marks the request with a header that the host then reads back.
#include "libtav/ExecutionContext.h"
#include "libtav/LibsoupApi.h"
#include "libtav/StandardTypes.h"

#include <cstdio>
#include <string>

namespace {

const char kRule[] = R"(
    return function(msg)
        local uri = msg:getURI()
        local host = uri:getHost()
        local ascii = Hostname.toAscii(host)
        local distance = AntiPhishingSolution.levenshteinDistance(ascii, "www.buecher.example")
        msg:getRequestHeaders():replace("X-Rule-Distance", tostring(distance))
        return string.format("host %s, IP address: %s, distance to www.buecher.example: %d, path decoded: %s",
                             ascii, tostring(Hostname.isIPAddress(host)), distance, URL.decode(uri:getPath()))
    end
)";

}  // namespace

void soupDemo(const std::string& url)
{
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    if (!msg) {
        std::printf("message rule: libsoup rejects the URL\n");
        return;
    }
    try {
        ExecutionContext context;
        lua_State* L = context.luaState;
        registerLibsoupApi(L);
        registerStandardTypes(L);
        if (luaL_loadstring(L, kRule) != 0)
            throw LuaError::createFromStack(L, 3);
        context.stackCall(0, 1);
        luabind::object(L, msg).push(L);
        context.stackCall(1, 1);
        std::printf("message rule: %s\n", _stackGetString(L).c_str());
        std::printf("message rule set X-Rule-Distance: %s\n",
                    soup_message_headers_get_one(msg->request_headers, "X-Rule-Distance"));
    } catch (const std::exception& e) {
        std::printf("message rule failed: %s\n", e.what());
    }
    g_object_unref(msg);
}
