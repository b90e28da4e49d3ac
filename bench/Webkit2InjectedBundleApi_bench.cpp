// Reading the main frame's URL from a rule: page:getMainFrame():copyURL() through the bindings,
// against bare lua_CFunctions making the same WebKit2 calls (the fixture checks with the journal
// that all make the same calls, the handles' retains and releases included), in the same Lua loop
// and the same run, over the stand-in with its journal off. Two baselines: one C function doing
// all of it, and two doing it in the script's two steps with the frame as a bare pointer; the
// target applies to the second, which has the script's shape. Prints both ratios.
#include "BenchRatio.h"
#include "LuaLoops.h"
#include "libtav/ExecutionContext.h"
#include "libtav/JavaScriptCoreApiRows.h"
#include "libtav/webkit-related/Webkit2InjectedBundleApiRows.h"
#include "libtav/webkit-related/Webkit2SharedApiRows.h"

#include "StandinBundle.h"

#include <benchmark/benchmark.h>

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Fixture {
    Fixture()
    {
        page = standin::createPage();
        standin::setText(WKBundlePageGetMainFrame(page), "URL", "https://bank.example/accounts/overview?id=42");

        L = state.luaState;
        registerWebkit2SharedApi(L);
        registerJavaScriptCoreApi(L);
        registerWebkit2InjectedBundleApi(L);
        luabind::globals(L)["page"] = WebKit::WKRetainPtr<WKBundlePageRef>(page);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &bareMainFrameURL, 1);
        lua_setglobal(L, "bareMainFrameURL");
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &bareGetMainFrame, 1);
        lua_setglobal(L, "bareGetMainFrame");
        lua_pushcfunction(L, &bareCopyURL);
        lua_setglobal(L, "bareCopyURL");
        const char* loops = R"(
            local page, bareMainFrameURL, bareGetMainFrame, bareCopyURL = page, bareMainFrameURL, bareGetMainFrame, bareCopyURL
            loops = {
                bound = function(n) local s = 0 for i = 1, n do s = s + #page:getMainFrame():copyURL() end return s end,
                bare = function(n) local s = 0 for i = 1, n do s = s + #bareMainFrameURL(page) end return s end,
                bareTwo = function(n) local s = 0 for i = 1, n do s = s + #bareCopyURL(bareGetMainFrame(page)) end return s end,
            }
        )";
        lualoops::load(state, loops);
        checkSameCalls();
        standin::setJournaling(false);
    }

    // One call of each, journaled; the frame's script object is collected within the call.
    std::vector<std::string> callsOf(const char* chunk)
    {
        standin::clearJournal();
        if (luaL_loadstring(L, chunk) != 0)
            throw std::runtime_error(lua_tostring(L, -1));
        state.stackCall(0, 0);
        std::vector<std::string> calls = standin::journal();
        std::sort(calls.begin(), calls.end());
        return calls;
    }

    void checkSameCalls()
    {
        standin::setJournaling(true);
        lua_gc(L, LUA_GCCOLLECT, 0);
        auto bound = callsOf("local u = page:getMainFrame():copyURL() collectgarbage()");
        auto bare = callsOf("local u = bareMainFrameURL(page) collectgarbage()");
        auto bareTwo = callsOf("local u = bareCopyURL(bareGetMainFrame(page)) collectgarbage()");
        if (bound != bare || bound != bareTwo) {
            for (const auto& c : bound)
                std::fprintf(stderr, "bound: %s\n", c.c_str());
            for (const auto& c : bare)
                std::fprintf(stderr, "bare:  %s\n", c.c_str());
            throw std::logic_error("the bare function does not make the bound calls' WebKit2 calls");
        }
    }

    // The steps of the bound calls, bare. The main frame of the page, with the reference a script
    // object would hold; the page holds one more reference for the call.
    static WKBundleFrameRef bareMainFrame(WKBundlePageRef page)
    {
        WKRetain(page);
        WKBundleFrameRef frame = WKBundlePageGetMainFrame(page);
        WKRetain(frame);
        WKRelease(page);
        return frame;
    }

    // Pushes the frame's URL (the frame holding one more reference for the call) and gives up the
    // reference that bareMainFrame took.
    static int pushURLAndRelease(lua_State* L, WKBundleFrameRef frame)
    {
        WKRetain(frame);
        WKURLRef url = WKBundleFrameCopyURL(frame);
        WKStringRef text = WKURLCopyString(url);
        std::string bytes(WKStringGetMaximumUTF8CStringSize(text), '\0');
        size_t written = WKStringGetUTF8CString(text, &bytes[0], bytes.size());
        lua_pushlstring(L, bytes.data(), written ? written - 1 : 0);
        WKRelease(text);
        WKRelease(url);
        WKRelease(frame);
        WKRelease(frame);
        return 1;
    }

    static int bareMainFrameURL(lua_State* L)
    {
        Fixture& f = *static_cast<Fixture*>(lua_touserdata(L, lua_upvalueindex(1)));
        return pushURLAndRelease(L, bareMainFrame(f.page));
    }

    // The same, split as the script's two calls: the frame crosses as a bare pointer that holds the
    // reference a script object would hold, which the second call gives up.
    static int bareGetMainFrame(lua_State* L)
    {
        Fixture& f = *static_cast<Fixture*>(lua_touserdata(L, lua_upvalueindex(1)));
        lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(bareMainFrame(f.page))));
        return 1;
    }

    static int bareCopyURL(lua_State* L)
    {
        return pushURLAndRelease(L, static_cast<WKBundleFrameRef>(lua_touserdata(L, 1)));
    }

    void run(benchmark::State& bench, const char* loop) { lualoops::run(state, bench, loop); }

    WKBundlePageRef page;
    ExecutionContext state;
    lua_State* L;
};

// Lives until the process ends.
Fixture& fixture()
{
    static Fixture* f = new Fixture;
    return *f;
}

void BM_BoundMainFrameCopyURL(benchmark::State& state)
{
    fixture().run(state, "bound");
}
BENCHMARK(BM_BoundMainFrameCopyURL);
void BM_BareMainFrameCopyURL(benchmark::State& state)
{
    fixture().run(state, "bare");
}
BENCHMARK(BM_BareMainFrameCopyURL);
void BM_BareTwoCallsMainFrameCopyURL(benchmark::State& state)
{
    fixture().run(state, "bareTwo");
}
BENCHMARK(BM_BareTwoCallsMainFrameCopyURL);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 6, reporter);
    benchratio::printRatio(reporter, "BM_BoundMainFrameCopyURL", "BM_BareMainFrameCopyURL",
                           "ratio page:getMainFrame():copyURL() bound / bare in one call: %.3f\n");
    benchratio::printRatio(reporter, "BM_BoundMainFrameCopyURL", "BM_BareTwoCallsMainFrameCopyURL",
                           "ratio page:getMainFrame():copyURL() bound / bare in two calls: %.3f (target <= 2)\n");
    return 0;
}
