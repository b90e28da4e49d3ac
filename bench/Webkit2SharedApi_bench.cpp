// req:copyURL() through the bindings against a bare lua_CFunction that makes the same WebKit2 calls
// (copy the URL, copy its string, read the UTF-8 bytes, release both) and lua_pushlstring, both
// driven by the same Lua loop in the same state. Prints binding time / bare time.
#include "libtav/ExecutionContext.h"
#include "libtav/webkit-related/Webkit2SharedApiRows.h"

#include "StandinControl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

const int kLoop = 1000;
double interleavedRatio = 0;

int bareCopyURL(lua_State* L)
{
    auto request = static_cast<WKURLRequestRef>(lua_touserdata(L, lua_upvalueindex(1)));
    WKURLRef url = WKURLRequestCopyURL(request);
    if (!url) {
        lua_pushnil(L);
        return 1;
    }
    WKStringRef text = WKURLCopyString(url);
    size_t size = WKStringGetMaximumUTF8CStringSize(text);
    std::string buffer(size, '\0');
    size_t written = WKStringGetUTF8CString(text, &buffer[0], size);
    lua_pushlstring(L, buffer.data(), written ? written - 1 : 0);
    WKRelease(text);
    WKRelease(url);
    return 1;
}

struct Fixture {
    Fixture()
    {
        standin::setJournaling(false);
        request = standin::createRequest("http://www.example.com/some/path/page.html?query=1");
        registerWebkit2SharedApi(context.luaState);
        lua_State* L = context.luaState;
        luabind::globals(L)["req"] = WebKit::WKRetainPtr<WKURLRequestRef>(request);
        lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(request)));
        lua_pushcclosure(L, &bareCopyURL, 1);
        lua_setglobal(L, "bareCopyURL");
        load("bound", "local req = req; return function(n) for i = 1, n do local u = req:copyURL() end end");
        load("bare", "local req, f = req, bareCopyURL; return function(n) for i = 1, n do local u = f(req) end end");
    }
    ~Fixture() { WKRelease(request); }

    void load(const char* name, const char* chunk)
    {
        lua_State* L = context.luaState;
        luaL_loadstring(L, chunk);
        context.stackCall(0, 1);
        lua_setglobal(L, name);
    }

    void run(const char* name)
    {
        lua_State* L = context.luaState;
        lua_getglobal(L, name);
        lua_pushinteger(L, kLoop);
        context.stackCall(1, 0);
    }

    ExecutionContext context;
    WKURLRequestRef request;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_CopyURL_Binding(benchmark::State& state)
{
    for (auto _ : state)
        fixture().run("bound");
    state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_CopyURL_BareCFunction(benchmark::State& state)
{
    for (auto _ : state)
        fixture().run("bare");
    state.SetItemsProcessed(state.iterations() * kLoop);
}

// Both loops in turn within each iteration, so that the load of a shared machine falls on both
// alike; the ratio of the summed times is the figure to read.
void BM_CopyURL_Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration bound{}, bare{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        fixture().run("bare");
        auto t1 = Clock::now();
        fixture().run("bound");
        auto t2 = Clock::now();
        bare += t1 - t0;
        bound += t2 - t1;
    }
    double ratio = double(bound.count()) / double(bare.count());
    state.counters["ratio"] = ratio;
    interleavedRatio = ratio;
}

// Medians of a few runs: the machine is shared, single runs are noisy.
BENCHMARK(BM_CopyURL_BareCFunction)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyURL_Binding)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyURL_Interleaved)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double bound = 0, bare = 0;
    for (const auto& t : reporter.times) {
        if (t.first.find("BM_CopyURL_Binding") == 0)
            bound = t.second;
        if (t.first.find("BM_CopyURL_BareCFunction") == 0)
            bare = t.second;
    }
    if (bound > 0 && bare > 0)
        std::printf("ratio of medians, req:copyURL() / bare lua_CFunction: %.2f\n", bound / bare);
    if (interleavedRatio > 0)
        std::printf("ratio interleaved, req:copyURL() / bare lua_CFunction: %.2f (target <= 2)\n", interleavedRatio);
    return 0;
}
