/*
 * Tests the two stages of LazyGoogleSafebrowsingApi: a blob of host keys searched locally, then a
 * lookup request to a local HTTPS server for keys that were found. The verdict of a lookup is kept
 * in _urlCache. A false result alone does not tell which stage gave it, so the tests also check
 * the request count or the cache.
 */
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi.h"

#include "support/HttpServer.h"
#include "support/KeyBlobs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

using tavtest::HttpRequest;
using tavtest::HttpResponse;
using tavtest::ScopedEnv;

// A Lookup API on HTTPS that lists the canonical URLs it is given: a listed URL gets a body, any
// other an empty 204 answer.
class LookupApi {
public:
    // The bundle holds the test CA's certificate, which lets the client verify this server's TLS
    // certificate.
    explicit LookupApi(std::vector<std::string> listed)
        : _listed(std::move(listed)),
          _server([this](const HttpRequest& r) { return answer(r); }, tavtest::HttpServer::Https),
          _host("TAV_SB_LOOKUP_HOST", _server.hostPort()),
          _bundle("TAV_CA_BUNDLE", tavtest::TestCa::get().caCert),
          _key("TAV_API_KEY", "TestKey-0123456789_abcdefghijklmnopqrst")
    {
    }
    size_t requestCount() const { return _server.requestCount(); }
    std::vector<HttpRequest> requests() const { return _server.requests(); }
    // Every request answered with this HTTP error status and body (status 0: listed or 204 again).
    void setOutage(int status, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _outage = {status, body};
    }

private:
    HttpResponse answer(const HttpRequest& request)
    {
        HttpResponse response;
        {
            // The lock covers _outage alone; _listed does not change after construction and is
            // read without it.
            std::lock_guard<std::mutex> lock(_mutex);
            if (_outage.first != 0) {
                response.status = _outage.first;
                response.body = _outage.second;
                return response;
            }
        }
        const std::string url = request.body.substr(request.body.find('\n') + 1);
        if (std::find(_listed.begin(), _listed.end(), url) != _listed.end()) {
            response.body = "malware";
        } else {
            response.status = 204;
        }
        return response;
    }

    // Members are built in this order and destroyed in reverse: the handler's data must outlive
    // _server, and _host needs the port of a server that already exists.
    std::vector<std::string> _listed;
    std::mutex _mutex;
    std::pair<int, std::string> _outage{0, ""};
    tavtest::HttpServer _server;
    ScopedEnv _host;
    ScopedEnv _bundle;
    ScopedEnv _key;
};

class LazyV2 : public testing::Test {
protected:
    LookupApi api{{"http://www.evil.example/login.php"}};
    // Declared before checker, which holds its address.
    boost::mutex mutex;
    LazyGoogleSafebrowsingApi checker{0, &mutex};
    // clean.example is in the blob but not in the server's list, which gives a found key with a
    // negative verdict.
    void SetUp() override { checker.setDBFileData(0, tavtest::prefixBlob({"www.evil.example/", "clean.example/"})); }
};

TEST_F(LazyV2, FoundKeyIsConfirmedWithTheLookupApi)
{
    EXPECT_TRUE(checker.isLazyFraudURL("http://www.evil.example/login.php"));
    ASSERT_EQ(api.requestCount(), 1u);
    EXPECT_EQ(api.requests()[0].body, "1\nhttp://www.evil.example/login.php");
    EXPECT_EQ(checker._urlCache, (std::map<std::string, bool>{{"http://www.evil.example/login.php", true}}));
}

TEST_F(LazyV2, KeyIsTheWholeHost)
{
    // "evil.example" has another key than "www.evil.example": not in the blob, nothing asked.
    EXPECT_FALSE(checker.isLazyFraudURL("http://evil.example/login.php"));
    EXPECT_FALSE(checker.isLazyFraudURL("http://a.www.evil.example/login.php"));
    EXPECT_EQ(api.requestCount(), 0u);
    // A miss in the blob leaves no cache entry.
    EXPECT_TRUE(checker._urlCache.empty());
}

TEST_F(LazyV2, NotListedVerdictIsCachedAndNeverAskedAgain)
{
    EXPECT_FALSE(checker.isLazyFraudURL("http://clean.example/"));
    EXPECT_FALSE(checker.isLazyFraudURL("http://clean.example/"));
    EXPECT_EQ(api.requestCount(), 1u);
    EXPECT_EQ(checker._urlCache, (std::map<std::string, bool>{{"http://clean.example/", false}}));
}

TEST_F(LazyV2, CacheIsKeyedByTheCallersText)
{
    EXPECT_TRUE(checker.isLazyFraudURL("http://www.evil.example/login.php"));
    EXPECT_TRUE(checker.isLazyFraudURL("http://WWW.EVIL.EXAMPLE/login.php"));
    // The second spelling is asked again although it leads to the same canonical URL; the server
    // compares exactly, so a true verdict means the host was sent in lower case.
    EXPECT_EQ(api.requestCount(), 2u);
    EXPECT_EQ(checker._urlCache.size(), 2u);
}

TEST_F(LazyV2, UnparsableUrlIsNotListedWithoutASearch)
{
    // The host is in the blob, so only the bad port explains that nothing is asked.
    EXPECT_FALSE(checker.isLazyFraudURL("http://www.evil.example:x/"));
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(checker._urlCache.empty());
}

TEST_F(LazyV2, LookupApiOutageIsNotListed)
{
    // The error has a body on purpose: a body means "listed" only in a successful answer.
    api.setOutage(503, "<html>503 Service Unavailable</html>");
    EXPECT_FALSE(checker.isLazyFraudURL("http://www.evil.example/login.php"));
    EXPECT_FALSE(checker.isLazyFraudURL("http://clean.example/"));
    EXPECT_EQ(api.requestCount(), 2u);
}

TEST_F(LazyV2, UnreachableLookupApiIsNotListedAndCached)
{
    // Set after checker was built, so the host has to be read at the time of the lookup.
    ScopedEnv unreachable("TAV_SB_LOOKUP_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    EXPECT_FALSE(checker.isLazyFraudURL("http://www.evil.example/login.php"));
    EXPECT_EQ(checker._urlCache.count("http://www.evil.example/login.php"), 1u);
}

}  // namespace
