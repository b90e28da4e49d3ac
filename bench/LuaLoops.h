// Timing loops written in Lua: a chunk sets the global table `loops` of functions that take a count
// and run their operation that many times; each benchmark iteration calls one of them.
#pragma once

#include "libtav/ExecutionContext.h"

#include <benchmark/benchmark.h>
#include <luabind/lua_include.hpp>

#include <stdexcept>

namespace lualoops {

const int kCallsPerChunk = 1000;

// Runs `chunk`, which defines `loops`, in the state.
inline void load(ExecutionContext& state, const char* chunk)
{
    lua_State* L = state.luaState;
    if (luaL_loadstring(L, chunk) != 0)
        throw std::runtime_error(lua_tostring(L, -1));
    state.stackCall(0, 0);
}

// Times loops[name](kCallsPerChunk) per benchmark iteration.
inline void run(ExecutionContext& state, benchmark::State& bench, const char* name)
{
    lua_State* L = state.luaState;
    lua_getglobal(L, "loops");
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    int function = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_pushinteger(L, kCallsPerChunk);
        state.stackCall(1, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    bench.SetItemsProcessed(bench.iterations() * kCallsPerChunk);
}

}  // namespace lualoops
