// A local protocol-v3 full-hash service over HTTPS on 127.0.0.1, for the lazy hash-prefix checker.
//
//   tavtest::SafeBrowsingV3Service v3;                       // certificate of the test CA
//   tavtest::SafeBrowsingV3Service::Environment env(v3);     // TAV_SB_V3_HOST, TAV_CA_BUNDLE, TAV_API_KEY
//   v3.listExpression("goog-malware-shavar", "evil.example/");
//   ... a request for the 4-byte prefix of SHA-256("evil.example/") gets that full hash ...
//   v3.prefixesAsked()                                        // the prefixes of every request, in order
//
// A request body reads "<n>:<n>\n" and n prefix bytes. The answer is "600\n" and, per list that has
// full hashes starting with the prefix, "<list>:32:<count>" (":m" with metadata), a line feed, the
// hashes back to back and, with metadata, one "<length>\n<bytes>" entry per hash. No matching hash:
// 204 with no body. A malformed request gets 400.
#pragma once

#include "support/HttpServer.h"
#include "support/TestSupport.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tavtest {

class SafeBrowsingV3Service {
public:
    SafeBrowsingV3Service();

    // Lists a full hash (raw bytes) in a list.
    void listFullHash(const std::string& list, const std::string& fullHash);
    // Lists the SHA-256 of a lookup expression.
    void listExpression(const std::string& list, const std::string& expression);
    // Answers with the metadata flag and one metadata entry per hash.
    void setWithMetadata(bool withMetadata);
    // Replaces every answer with this one (for failing or malformed answers); cleared with reset().
    void answerAlways(HttpResponse response);
    void reset();

    std::string hostPort() const { return _server.hostPort(); }
    std::vector<HttpRequest> requests() const { return _server.requests(); }
    size_t requestCount() const { return _server.requestCount(); }
    // The prefix bytes of every well-formed request, in arrival order.
    std::vector<std::string> prefixesAsked() const;

    // Points the protocol-v3 settings at this service for its scope.
    class Environment {
    public:
        explicit Environment(const SafeBrowsingV3Service& service);
        static const char* apiKey() { return "TestKey-0123456789_abcdefghijklmnopqrst"; }

    private:
        ScopedEnv _host;
        ScopedEnv _bundle;
        ScopedEnv _key;
    };

private:
    HttpResponse handle(const HttpRequest& request);

    mutable std::mutex _mutex;
    std::map<std::string, std::vector<std::string>> _lists;  // list -> full hashes, in listing order
    bool _withMetadata = false;
    bool _answerAlways = false;
    HttpResponse _always;
    std::vector<std::string> _prefixes;
    HttpServer _server;  // last: its thread calls handle() until it is destroyed
};

}  // namespace tavtest
