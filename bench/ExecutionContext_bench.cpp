// Running a stored rule: the push hook plus stackCall, against the bare Lua calls on the same chunk
// (luaL_loadbuffer and two lua_pcall) in the same run. Prints the ratio of the two.
#include "libtav/Database.h"
#include "libtav/ExecutionContext.h"
#include "support/RuleDatabase.h"
#include "support/TestSupport.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kRule[] =
    "local blocked = { ['bad.example'] = true, ['worse.example'] = true }\n"
    "return function(host) return blocked[host] == true end\n";

// The rule as the host gets it: loaded by name from a rule database opened from an image.
const Function& storedRule()
{
    static const Function rule = [] {
        tavtest::TempDir dir;
        tavtest::makeRuleDatabase(dir.file("rules.db"), {{"rule", kRule}});
        std::string image = tavtest::readFile(dir.file("rules.db"));
        DecisionMakingDatabase db(image.data(), static_cast<unsigned>(image.size()));
        return db.loadFunctionByName("rule", true);
    }();
    return rule;
}

void BM_PushAndStackCall(benchmark::State& state)
{
    const Function& rule = storedRule();
    ExecutionContext ctx;
    for (auto _ : state) {
        luabind::push<IFunction const>(ctx.luaState, rule);
        lua_pushliteral(ctx.luaState, "bad.example");
        ctx.stackCall(1, 1);
        benchmark::DoNotOptimize(lua_toboolean(ctx.luaState, -1));
        lua_settop(ctx.luaState, 0);
    }
}
BENCHMARK(BM_PushAndStackCall);

void BM_LoadBufferAndTwoPcalls(benchmark::State& state)
{
    const Function& rule = storedRule();
    // A bare state with Lua's own allocator: the floor includes none of the context's choices.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (auto _ : state) {
        if (luaL_loadbuffer(L, rule.bytecode.data(), rule.bytecode.size(), "push") != 0 || lua_pcall(L, 0, 1, 0) != 0)
            state.SkipWithError("chunk failed");
        lua_pushliteral(L, "bad.example");
        if (lua_pcall(L, 1, 1, 0) != 0)
            state.SkipWithError("rule failed");
        benchmark::DoNotOptimize(lua_toboolean(L, -1));
        lua_settop(L, 0);
    }
    lua_close(L);
}
BENCHMARK(BM_LoadBufferAndTwoPcalls);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 12, reporter);
    benchratio::printRatio(reporter, "BM_PushAndStackCall", "BM_LoadBufferAndTwoPcalls",
                           "ratio push+stackCall / loadbuffer+2 pcall: %.3f (target <= 1.2)\n");
    return 0;
}
