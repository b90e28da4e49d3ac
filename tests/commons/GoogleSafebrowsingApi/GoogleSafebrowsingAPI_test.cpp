#include "commons/GoogleSafebrowsingApi/GoogleSafebrowsingAPI.h"

#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "commons/GoogleSafebrowsingApi/UpdatePause.h"
#include "support/HttpServer.h"
#include "support/SafeBrowsingService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

using tavtest::chunkData;
using tavtest::digestPrefix;
using tavtest::encodeAddBody;
using tavtest::fullHashOf;
using tavtest::hostKeyOf;
using Impl = GoogleSafebrowsingAPI::GoogleSafebrowsingAPIImpl;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kMalware = "goog-malware-shavar";
const char* const kPhish = "googpub-phish-shavar";

// Runs the update loop on a thread of its own, as a host does, but with turns 20 ms apart instead
// of 3 s; stops and joins it at the end and puts the host's pause back.
class UpdateLoop {
public:
    explicit UpdateLoop(GoogleSafebrowsingAPI& api) : _impl(api.impl())
    {
        updatepause::setForTesting(std::chrono::milliseconds(20));
        _impl->_stopUpdate = false;
        _thread = std::thread([this] { _result = Impl::update_thread(_impl); });
    }
    ~UpdateLoop()
    {
        stop();
        updatepause::setForTesting(updatepause::kDefault);
    }
    void* stop()
    {
        _impl->_stopUpdate = true;
        if (_thread.joinable())
            _thread.join();
        return _result;
    }

private:
    Impl* _impl;
    void* _result = reinterpret_cast<void*>(1);
    std::thread _thread;
};

template <typename F> bool waitFor(F condition, std::chrono::seconds limit)
{
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

bool logged(const tavtest::LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.texts())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(GoogleSafebrowsingAPI, HostRunsTheLoopAndChecksUrls)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    sb.listExpression(kPhish, 1, "phish.example/", "phish.example/login.html");
    sb.listExpression(kMalware, 1, "malware.example/", "malware.example/");  // the whole site
    sb.listExpression(kMalware, 2, "maybe.example/", "maybe.example/page.html", false);  // no full hash known

    GoogleSafebrowsingAPI api;
    EXPECT_TRUE(tavtest::fileExists(dir.file("gdb.db")));
    UpdateLoop loop(api);
    ASSERT_TRUE(
        waitFor([&] { return sb.redirectCount() >= 2 && api.isFraudURL("http://phish.example/login.html") == 1; },
                std::chrono::seconds(30)));

    std::string list = "unchanged";
    EXPECT_EQ(api.isFraudURL("http://phish.example/login.html", list), 1);
    EXPECT_EQ(list, kPhish);
    list = "unchanged";
    EXPECT_EQ(api.isFraudURL("http://malware.example/any/path?x=1", list), 1);
    EXPECT_EQ(list, kMalware);
    list = "unchanged";
    EXPECT_EQ(api.isFraudURL("http://clean.example/", list), 0);
    EXPECT_EQ(list, "OK");
    list = "unchanged";
    EXPECT_EQ(api.isFraudURL("http://maybe.example/page.html", list), 0);
    EXPECT_EQ(list, "unchanged");
    EXPECT_EQ(api.isFraudURL("http://maybe.example/page.html"), 0);

    EXPECT_EQ(loop.stop(), nullptr);
    // Both lists were asked for, in order, on the first turn.
    std::vector<std::string> bodies = sb.downloadBodies();
    ASSERT_GE(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], "goog-malware-shavar;\n");
    EXPECT_EQ(bodies[1], "googpub-phish-shavar;\n");
}

TEST(GoogleSafebrowsingAPI, LookupsSucceedWhileTheLoopWritesARedirect)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    sb.listExpression(kMalware, 1, "early.example/", "early.example/x.html");
    // A redirect large enough that its transaction lasts a while.
    std::vector<tavtest::AddEntry> bulk;
    for (unsigned h = 0; h < 1200; ++h) {
        tavtest::AddEntry entry{digestPrefix("bulk" + std::to_string(h)), {}};
        for (unsigned p = 0; p < 250; ++p)
            entry.prefixes.push_back(digestPrefix(std::to_string(h) + "/" + std::to_string(p)));
        bulk.push_back(entry);
    }
    bulk.push_back({hostKeyOf("late.example/"), {digestPrefix("late.example/y.html")}});
    sb.addFullHash(kMalware, 2, fullHashOf("late.example/y.html"));

    GoogleSafebrowsingAPI api;
    {
        UpdateLoop loop(api);  // first turn: chunk 1
        ASSERT_TRUE(
            waitFor([&] { return api.isFraudURL("http://early.example/x.html") == 1; }, std::chrono::seconds(30)));
    }
    sb.addChunk(kMalware, 2, 4, bulk);
    std::atomic<bool> served(false);
    sb.setRedirectHook([&](const std::string&) { served = true; });
    sqlite3_exec(api.impl()->_lookupDb->handle(), "INSERT INTO config (name, value) VALUES ('force_update', '1');",
                 nullptr, nullptr, nullptr);
    UpdateLoop loop(api);
    ASSERT_TRUE(waitFor([&] { return served.load(); }, std::chrono::seconds(30)));

    // From the redirect's arrival until its commit makes the late URL listed, every lookup answers.
    int lookups = 0, failures = 0;
    auto end = Clock::now() + std::chrono::seconds(60);
    bool committed = false;
    while (!committed && Clock::now() < end) {
        std::string list;
        try {
            failures += api.isFraudURL("http://early.example/x.html", list) != 1 || list != kMalware;
            failures += api.isFraudURL("http://clean.example/", list) != 0 || list != "OK";
            committed = api.isFraudURL("http://late.example/y.html") == 1;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
        ++lookups;
    }
    EXPECT_TRUE(committed);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(lookups, 1);
    std::printf("lookups while the redirect was written: %d\n", lookups);
    loop.stop();
}

TEST(GoogleSafebrowsingAPI, StopFlagSetBeforeTheLoopStarts)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
    tavtest::ScopedEnv host("TAV_SB_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    GoogleSafebrowsingAPI api;
    api.impl()->_stopUpdate = true;
    auto start = Clock::now();
    EXPECT_EQ(Impl::update_thread(api.impl()), nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));  // no pause, no turn
}

// A server that accepts and never answers holds a request only for the limit: a host that sets
// the stop flag while the loop waits on it gets its thread back within the limit and one turn.
TEST(GoogleSafebrowsingAPI, StopAndJoinWhileTheServerStalls)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
    tavtest::StalledServer stalled;
    tavtest::ScopedEnv host("TAV_SB_HOST", stalled.hostPort());
    tavtest::ScopedEnv limit("TAV_HTTP_TIMEOUT", "1");
    GoogleSafebrowsingAPI api;
    sqlite3_exec(api.impl()->_lookupDb->handle(), "INSERT INTO config (name, value) VALUES ('force_update', '1');",
                 nullptr, nullptr, nullptr);
    UpdateLoop loop(api);
    ASSERT_TRUE(waitFor([&] { return stalled.acceptedCount() >= 1; }, std::chrono::seconds(20)));

    // At most one whole turn: its pause (3 s for a host, shortened here) and the two lists'
    // requests, each given up after the limit (1 s). Then room.
    const int request = 1;
    void* result = reinterpret_cast<void*>(1);
    EXPECT_TRUE(stalled.finishesWithin(std::chrono::seconds(3 + 2 * request + 5), [&] { result = loop.stop(); }));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(stalled.acceptedCount(), 2u);  // one request per list, no further turn
}

TEST(GoogleSafebrowsingAPI, LoopLogsErrorsAndGoesOn)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    GoogleSafebrowsingAPI api;
    sqlite3_exec(api.impl()->_lookupDb->handle(), "INSERT INTO config (name, value) VALUES ('force_update', 'abc');",
                 nullptr, nullptr, nullptr);
    tavtest::LogCapture log;
    UpdateLoop loop(api);
    const std::string error = "ERROR: Exception in update thread: ERROR: from_string(): can't interpret the string";
    // The setting fails to read at the turn's start, and again inside the update of the due lists.
    ASSERT_TRUE(waitFor(
        [&] {
            int n = 0;
            for (const std::string& line : log.texts())
                n += line.find(error) != std::string::npos;
            return n >= 2;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(sb.downloadCount(), 0u);
    // With the setting mended the next turns update normally.
    sqlite3_exec(api.impl()->_lookupDb->handle(), "UPDATE config SET value='0' WHERE name='force_update';", nullptr,
                 nullptr, nullptr);
    EXPECT_TRUE(waitFor([&] { return sb.downloadCount() >= 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(loop.stop(), nullptr);
    EXPECT_TRUE(logged(log, error));
}

TEST(GoogleSafebrowsingAPI, HostsGetTheThreeSecondPause)
{
    // The loop tests above shorten the pause; what a host runs with, untouched, is 3 seconds.
    EXPECT_EQ(updatepause::kDefault, std::chrono::seconds(3));
    EXPECT_EQ(updatepause::current(), std::chrono::seconds(3));
}

TEST(GoogleSafebrowsingAPI, ConstructionNeedsTheDatabaseDirectory)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.file("missing"));
    EXPECT_THROW(GoogleSafebrowsingAPI api, std::logic_error);
}
