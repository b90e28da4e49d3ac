#include "commons/HttpQuery.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using tavtest::HttpRequest;
using tavtest::HttpResponse;
using tavtest::HttpServer;

namespace {

HttpResponse answer(int status, const std::string& body, tavtest::Headers headers = {})
{
    return HttpResponse{status, std::move(headers), body, std::nullopt};
}

std::string binaryBody()
{
    static const char head[] = "key=\0\x01\xff\x80 &%00\r\n";
    std::string body(head, sizeof head - 1);
    for (int i = 0; i < 70000; ++i) {
        body += static_cast<char>(i % 256);
    }
    return body;
}

}  // namespace

TEST(SendQueryTest, OnlyPostIsSupported)
{
    HttpServer server;
    for (const char* method : {"GET", "post", "", "POST ", "PUT"}) {
        int status = -1;
        try {
            send_query(method, server.url("/"), "x", status);
            ADD_FAILURE() << "no throw for " << method;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "send_query(): unsupported method");
        }
        EXPECT_EQ(status, -1);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// A 2xx answer gives 200 or 204 by its body; any other HTTP status is the status, body kept.
TEST(SendQueryTest, StatusOfCompletedTransfers)
{
    HttpServer server([](const HttpRequest& r) {
        if (r.path == "/no-content")
            return answer(204, "");
        if (r.path == "/error-page")
            return answer(500, "<html>Internal error</html>", {{"Content-Type", "text/html"}});
        if (r.path == "/empty-ok")
            return answer(200, "");
        if (r.path == "/not-found")
            return answer(404, "");
        if (r.path == "/moved")
            return answer(302, "moved", {{"Location", "/elsewhere"}});
        if (r.path == "/partial")
            return answer(206, "part", {{"Content-Range", "bytes 0-3/10"}});
        if (r.path == "/forbidden")
            return answer(403, "Forbidden: API key not valid");
        if (r.path == "/unavailable")
            return answer(503, "<html>Service Unavailable</html>");
        return answer(200, "n:1800\ni:goog-malware-shavar\n");
    });
    struct Case {
        std::string path;
        int status;
        std::string body;
    } cases[] = {
        {"/downloads", 200, "n:1800\ni:goog-malware-shavar\n"},
        {"/no-content", 204, ""},
        {"/error-page", 500, "<html>Internal error</html>"},
        {"/empty-ok", 204, ""},
        {"/not-found", 404, ""},
        {"/moved", 302, "moved"},  // redirects are not followed
        {"/partial", 200, "part"},
        {"/forbidden", 403, "Forbidden: API key not valid"},
        {"/unavailable", 503, "<html>Service Unavailable</html>"},
    };
    for (const auto& c : cases) {
        int status = 0;
        EXPECT_EQ(send_query("POST", server.url(c.path), "q", status), c.body) << c.path;
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(send_query("POST", server.url(c.path), "q"), c.body) << c.path;
    }
    EXPECT_EQ(server.requestCount(), 2 * (sizeof cases / sizeof cases[0]));
}

TEST(SendQueryTest, RequestBodyArrivesWhole)
{
    HttpServer server([](const HttpRequest& r) { return answer(200, "got " + std::to_string(r.body.size())); });
    const std::string body = binaryBody();
    int status = 0;
    EXPECT_EQ(send_query("POST", server.url("/gethash?client=api&pver=2.2"), body, status),
              "got " + std::to_string(body.size()));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(send_query("POST", server.url("/empty"), "", status), "got 0");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target(), "/gethash?client=api&pver=2.2");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
}

TEST(SendQueryTest, FailedTransfersReportTheCurlCode)
{
    int status = 0;
    EXPECT_EQ(send_query("POST", "http://127.0.0.1:" + std::to_string(tavtest::closedPort()) + "/", "x", status), "");
    EXPECT_EQ(status, CURLE_COULDNT_CONNECT);

    // A connection that ends before the announced length keeps the bytes that arrived.
    HttpServer server([](const HttpRequest&) {
        HttpResponse r;
        r.raw = std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
        return r;
    });
    EXPECT_EQ(send_query("POST", server.url("/redirect-data"), "", status), "partial");
    EXPECT_EQ(status, CURLE_PARTIAL_FILE);
    EXPECT_EQ(send_query("POST", server.url("/redirect-data"), ""), "partial");
}

// A server that accepts and never answers: the request gives up after the limit, both while
// connecting (the TLS handshake of an https URL) and while waiting for the answer.
TEST(SendQueryTest, StalledServerTimesOut)
{
    tavtest::StalledServer stalled;
    tavtest::ScopedEnv limit("TAV_HTTP_TIMEOUT", "1");
    tavtest::ScopedEnv bundle("TAV_CA_BUNDLE", tavtest::TestCa::get().caCert);
    for (const std::string& url : {stalled.url("/downloads"), "https://" + stalled.hostPort() + "/lookup"}) {
        const size_t accepted = stalled.acceptedCount();
        int status = 0;
        std::string body = "unset";
        // The limit, and room.
        EXPECT_TRUE(stalled.finishesWithin(std::chrono::seconds(1 + 4), [&] {
            body = send_query("POST", url, "goog-malware-shavar;\n", status);
        })) << url;
        EXPECT_EQ(status, CURLE_OPERATION_TIMEDOUT) << url;
        EXPECT_EQ(body, "") << url;
        EXPECT_EQ(stalled.acceptedCount(), accepted + 1) << url;
    }
}

TEST(SendQueryTest, OnlyHttpSchemesAreFetched)
{
    // Redirect URLs come from the network: a file: URL must not read the local file.
    tavtest::TempDir dir;
    tavtest::writeFile(dir.file("secret"), "secret");
    for (const std::string& url :
         {"file://" + dir.file("secret"), "ftp://127.0.0.1:" + std::to_string(tavtest::closedPort()) + "/"}) {
        int status = 0;
        EXPECT_EQ(send_query("POST", url, "", status), "") << url;
        EXPECT_EQ(status, CURLE_UNSUPPORTED_PROTOCOL) << url;
    }
}

TEST(SendQueryTest, HttpsVerifiesPeerAgainstTheCaBundleSetting)
{
    const tavtest::TestCa& ca = tavtest::TestCa::get();
    auto ok = [](const HttpRequest& r) { return answer(200, "secure " + r.body); };
    HttpServer good(ok, HttpServer::Https, HttpServer::LocalHost);
    HttpServer wrongHost(ok, HttpServer::Https, HttpServer::WrongHost);
    const std::string localhostUrl = "https://localhost:" + std::to_string(good.port()) + "/lookup";

    struct Case {
        const char* what;
        std::string url;
        std::string bundle;
        bool accepted;
    } cases[] = {
        {"test CA, address", good.url("/lookup"), ca.caCert, true},
        {"test CA, name", localhostUrl, ca.caCert, true},
        {"host name mismatch", wrongHost.url("/lookup"), ca.caCert, false},
        {"unrelated CA", good.url("/lookup"), ca.otherCaCert, false},
        {"system bundle", good.url("/lookup"), "", false},
    };
    for (const auto& c : cases) {
        tavtest::ScopedEnv bundle("TAV_CA_BUNDLE", c.bundle);
        int status = 0;
        const std::string body = send_query("POST", c.url, "x", status);
        if (c.accepted) {
            EXPECT_EQ(status, 200) << c.what;
            EXPECT_EQ(body, "secure x") << c.what;
        } else {
            EXPECT_NE(status, 0) << c.what;
            EXPECT_NE(status, 200) << c.what;
            EXPECT_NE(status, 204) << c.what;
            EXPECT_EQ(body, "") << c.what;
        }
    }
    EXPECT_EQ(good.requestCount(), 2u);  // refused handshakes never reach the handler
    EXPECT_EQ(wrongHost.requestCount(), 0u);
}

TEST(SendQueryTest, ThreadsSendAtOnce)
{
    tavtest::ScopedEnv bundle("TAV_CA_BUNDLE", tavtest::TestCa::get().caCert);
    HttpServer server([](const HttpRequest& r) { return answer(200, r.body); }, HttpServer::Https);
    std::vector<std::thread> threads;
    std::vector<int> good(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                int status = 0;
                const std::string body = "t" + std::to_string(t) + "i" + std::to_string(i);
                good[t] += send_query("POST", server.url("/"), body, status) == body && status == 200;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(good, std::vector<int>(8, 4));
}
