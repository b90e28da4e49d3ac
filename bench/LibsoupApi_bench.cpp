// A rule reading one of 20 request headers: hdrs:getOne(name) through the bindings, against a bare
// lua_CFunction that calls soup_message_headers_get_one on the same headers, in the same run. Both
// loops run in Lua; prints the ratio of the two.
#include "libtav/ExecutionContext.h"
#include "libtav/LibsoupApi.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const int kCallsPerIteration = 1000;

int bareGetOne(lua_State* L)
{
    auto* headers = static_cast<SoupMessageHeaders*>(lua_touserdata(L, 1));
    const char* name = lua_tostring(L, 2);
    lua_pushstring(L, soup_message_headers_get_one(headers, name));
    return 1;
}

// A state with the bindings, a message with 20 request headers, the headers both as a script
// object (hdrs) and as a light userdata (raw), and the loop to time left in the global `loop`.
class Fixture {
public:
    explicit Fixture(const char* loop) : message(soup_message_new("GET", "http://example.com/"))
    {
        for (int i = 0; i < 20; ++i) {
            std::string n = std::to_string(i);
            soup_message_headers_append(message->request_headers, ("X-Header-" + n).c_str(), ("value " + n).c_str());
        }
        lua_State* L = context.luaState;
        registerLibsoupApi(L);
        luabind::globals(L)["msg"] = message;
        lua_pushcfunction(L, &bareGetOne);
        lua_setglobal(L, "getOne");
        lua_pushlightuserdata(L, message->request_headers);
        lua_setglobal(L, "raw");
        std::string chunk = std::string(
                                "hdrs = msg:getRequestHeaders() name = 'X-Header-19' "
                                "loop = function(n) local v for i = 1, n do ") +
                            loop + " end return v end";
        if (luaL_dostring(L, chunk.c_str()) != 0)
            throw LuaError::createFromStack(L, 3);
    }
    ~Fixture() { g_object_unref(message); }  // the script objects only view it

    bool runLoop()
    {
        lua_State* L = context.luaState;
        lua_getglobal(L, "loop");
        lua_pushinteger(L, kCallsPerIteration);
        bool ok = lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1);
        lua_settop(L, 0);
        return ok;
    }

    ExecutionContext context;
    SoupMessage* message;
};

void run(benchmark::State& state, const char* loop)
{
    Fixture fixture(loop);
    for (auto _ : state) {
        if (!fixture.runLoop()) {
            state.SkipWithError("the loop failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void BM_BoundGetOne(benchmark::State& state)
{
    run(state, "v = hdrs:getOne(name)");
}
BENCHMARK(BM_BoundGetOne);

void BM_BareCFunctionGetOne(benchmark::State& state)
{
    run(state, "v = getOne(raw, name)");
}
BENCHMARK(BM_BareCFunctionGetOne);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 6, reporter);
    benchratio::printRatio(reporter, "BM_BoundGetOne", "BM_BareCFunctionGetOne",
                           "ratio hdrs:getOne / bare lua_CFunction: %.3f (target <= 2)\n");
    return 0;
}
