// Local HTTP and HTTPS services for tests, on 127.0.0.1 with an ephemeral port.
//
//   tavtest::HttpServer server([](const tavtest::HttpRequest& r) {
//       return tavtest::HttpResponse{200, {{"Content-Type", "text/plain"}}, "n:1800\n"};
//   });
//   tavtest::ScopedEnv host("TAV_SB_HOST", server.hostPort());     // "127.0.0.1:<port>"
//   ... send_query("POST", server.url("/downloads?client=api"), body, status) ...
//   server.requests()[0].body                                       // what arrived, byte for byte
//
// HTTPS:
//   tavtest::HttpServer tls(handler, tavtest::HttpServer::Https);   // certificate for 127.0.0.1 and localhost
//   tavtest::ScopedEnv ca("TAV_CA_BUNDLE", tavtest::TestCa::get().caCert);
//   HttpServer::Https with HttpServer::WrongHost presents a certificate of the same CA for another
//   host name; TestCa::get().otherCaCert is a CA that signed nothing the servers present.
//
// The handler runs on the server's own thread, one request at a time, and may block (to delay an
// answer). Every request is recorded before the handler sees it. Without a handler the server
// answers 204 with no body.
// A response with `raw` set is written to the connection byte for byte and the connection is then
// closed: for truncated or malformed answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavtest {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;  // without the query
    std::string query;  // without "?", "" when absent
    Headers headers;
    std::string body;  // every byte, zeros included

    std::string target() const { return query.empty() ? path : path + "?" + query; }
    // The first value of the header (names compare case-insensitively), "" when absent.
    std::string header(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    Headers headers;
    std::string body;  // sent with Content-Length; nothing is sent for 204
    std::optional<std::string> raw;  // when set: these bytes instead of an HTTP answer, then close
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// A test CA made once per process with the openssl command, in a temporary directory removed at
// exit. Paths of PEM files.
struct TestCa {
    std::string dir;
    std::string caCert;  // the CA that signed the two server certificates
    std::string serverCert;  // subjectAltName DNS:localhost, IP:127.0.0.1
    std::string serverKey;
    std::string wrongHostCert;  // signed by the same CA, for the name "wrong-host.test" only
    std::string wrongHostKey;
    std::string otherCaCert;  // an unrelated CA

    static const TestCa& get();
};

class HttpServer {
public:
    enum Scheme { Http, Https };
    enum Certificate { LocalHost, WrongHost };

    explicit HttpServer(HttpHandler handler = {}, Scheme scheme = Http, Certificate certificate = LocalHost);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return _port; }
    std::string hostPort() const;  // "127.0.0.1:<port>"
    std::string url(const std::string& target = "/") const;  // "http[s]://127.0.0.1:<port>" + target

    void setHandler(HttpHandler handler);
    std::vector<HttpRequest> requests() const;
    size_t requestCount() const;
    void clearRequests();

    struct Impl;  // the server thread's side

private:
    HttpResponse handle(const HttpRequest& request);

    Scheme _scheme;
    int _port = 0;
    mutable std::mutex _mutex;
    HttpHandler _handler;
    std::vector<HttpRequest> _requests;
    std::unique_ptr<Impl> _impl;
};

// A 127.0.0.1 port on which nothing listens (bound, read and released), for unreachable-service
// cases.
int closedPort();

// A service that stalls: it accepts every connection on 127.0.0.1 and then neither reads nor
// answers, so a client waits inside its request (or its TLS handshake) until it gives up.
//
//   tavtest::StalledServer stalled;
//   tavtest::ScopedEnv host("TAV_SB_HOST", stalled.hostPort());
//   ... send_query("POST", stalled.url("/"), "", status) ... stalled.acceptedCount()
//
// release() (also run by the destructor) closes the held connections and the port, which ends a
// client still waiting on them: a test of a limit that is missing then fails instead of hanging.
class StalledServer {
public:
    StalledServer();
    ~StalledServer();
    StalledServer(const StalledServer&) = delete;
    StalledServer& operator=(const StalledServer&) = delete;

    int port() const { return _port; }
    std::string hostPort() const;  // "127.0.0.1:<port>"
    std::string url(const std::string& target = "/") const;  // "http://127.0.0.1:<port>" + target
    size_t acceptedCount() const;
    void release();

    // Runs `call` on a thread of its own: true when it returns within `limit`. Otherwise the server
    // is released so that the call ends, and the result is false once it has.
    template <typename F> bool finishesWithin(std::chrono::milliseconds limit, F call)
    {
        std::future<void> done = std::async(std::launch::async, std::move(call));
        const bool inTime = done.wait_for(limit) == std::future_status::ready;
        if (!inTime) {
            release();
        }
        done.get();
        return inTime;
    }

private:
    void run();

    int _listener = -1;
    int _wake[2] = {-1, -1};
    int _port = 0;
    mutable std::mutex _mutex;
    std::vector<int> _held;
    size_t _accepted = 0;
    std::thread _thread;
};

}  // namespace tavtest
