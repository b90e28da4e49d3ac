// A local custom-search service over HTTPS on 127.0.0.1, for the anti-phishing check.
//
//   tavtest::SearchService search;                        // certificate of the test CA
//   tavtest::SearchService::Environment env(search);      // search host, CA bundle, key and cx settings
//   search.answerLinks("paypal login", {"https://www.paypal.com/signin"});
//   AntiPhishingSolution().check("paypal+login", "www.paypal.com");    // false: confirmed
//   search.requestLines()[0]          // "GET /customsearch/v1?key=...&q=paypal+login"
//
// Answers are chosen by the decoded value of the request's "q" parameter ("+" read as a blank, as
// the public service reads it); a query without an answer of its own gets the default answer,
// {} with status 200 (no results) unless set otherwise. Every request is recorded, in order.
#pragma once

#include "support/HttpServer.h"
#include "support/TestSupport.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavtest {

class SearchService {
public:
    explicit SearchService(HttpServer::Certificate certificate = HttpServer::LocalHost);

    // The answer to a query (its decoded value).
    void answer(const std::string& query, HttpResponse response);
    // A 200 answer {"items":[{"link":...},...]} with the links in order.
    void answerLinks(const std::string& query, const std::vector<std::string>& links);
    void setDefaultAnswer(HttpResponse response);

    std::string hostPort() const { return _server.hostPort(); }
    // "METHOD target" of every request, in arrival order.
    std::vector<std::string> requestLines() const;
    std::vector<HttpRequest> requests() const { return _server.requests(); }
    void clearRequests() { _server.clearRequests(); }

    // The name=value pairs of a query string in order, values decoded ("%XX", and "+" as a blank).
    static std::vector<std::pair<std::string, std::string>> parameters(const std::string& query);
    static std::string decode(const std::string& value);

    // Points the custom-search settings at this service for its scope: TAV_SEARCH_HOST,
    // TAV_CA_BUNDLE (the test CA), TAV_API_KEY and TAV_SEARCH_CX (the values below).
    class Environment {
    public:
        explicit Environment(const SearchService& service);
        static const char* apiKey() { return "TestKey-0123456789_abcdefghijklmnopqrst"; }
        static const char* cx() { return "012345678901234567890:abcdefghijk"; }

    private:
        ScopedEnv _host;
        ScopedEnv _bundle;
        ScopedEnv _key;
        ScopedEnv _cx;
    };

private:
    HttpResponse respond(const HttpRequest& request);

    mutable std::mutex _mutex;
    std::map<std::string, HttpResponse> _answers;
    HttpResponse _default;
    HttpServer _server;  // last: its thread stops before the answers go
};

}  // namespace tavtest
