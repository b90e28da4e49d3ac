// The rules road: open the rule database from an in-memory image, load a rule by name, run it on the
// URL's host with the rule database and a private database as arguments, and print what it returns.
#include "commons/Settings.h"
#include "commons/UrlUtils.h"
#include "libtav/Database.h"
#include "libtav/ExecutionContext.h"
#include "libtav/LibtavParts.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern const unsigned char kExampleRulesImage[];
extern const unsigned int kExampleRulesImageSize;

void rulesDemo(const std::string& url)
{
    try {
        ExecutionContext ctx;
        registerLibtavParts(ctx.luaState);

        DecisionMakingDatabase rules(reinterpret_cast<const char*>(kExampleRulesImage), kExampleRulesImageSize);
        Function checkHost = rules.loadFunctionByName("check_host", true);

        // The rule's private database lives in a scratch directory for the length of the demo.
        std::string dir = tav::settings::tmpDir() + "/tav-example-XXXXXX";
        if (!mkdtemp(&dir[0])) {
            std::printf("rules: can't create a scratch directory\n");
            return;
        }
        std::string privatePath = dir + "/private.db";
        {
            PrivateDatabase priv(privatePath);
            std::string host = host_from_url(url);
            // Twice on the same host: the second run finds what the first one stored.
            for (int run = 0; run < 2; ++run) {
                luabind::object rule(ctx.luaState, checkHost);
                rule.push(ctx.luaState);
                lua_pushlstring(ctx.luaState, host.data(), host.size());
                luabind::object(ctx.luaState, &rules).push(ctx.luaState);
                luabind::object(ctx.luaState, &priv).push(ctx.luaState);
                ctx.stackCall(3, 2);
                std::string verdict = lua_tostring(ctx.luaState, -2) ? lua_tostring(ctx.luaState, -2) : "";
                std::string reason = _stackGetString(ctx.luaState);
                lua_settop(ctx.luaState, 0);
                std::printf("rule check_host(%s): %s (%s)\n", host.c_str(), verdict.c_str(), reason.c_str());
            }
        }
        std::remove(privatePath.c_str());
        rmdir(dir.c_str());
    } catch (const std::exception& e) {
        std::printf("rules: %s\n", e.what());
    }
}
