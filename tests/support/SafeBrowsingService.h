// A local Safe Browsing service for tests and the example host: the protocol-v2 download,
// redirect and full-hash requests over HTTP, and the Lookup API over HTTPS, both on 127.0.0.1.
//
//   tavtest::SafeBrowsingService sb;
//   sb.listExpression("goog-malware-shavar", 1, "evil.example/", "evil.example/bad.html");
//   tavtest::SafeBrowsingService::Environment env(sb);   // TAV_SB_HOST, TAV_SB_LOOKUP_HOST, ...
//   ... GoogleDB::update() downloads chunk 1; isFraudURL confirms with the full hash ...
//
// The service keeps, per list, add and sub chunks (encoded chunk data) and the full hashes it
// knows. A download request is answered with "n:<wait>", then per requested list "i:<list>", one
// "u:" redirect serving every chunk the request does not name as held, and any extra lines set for
// the list. Each part can be replaced by a raw answer for malformed-input cases.
//
// The handlers run on the servers' threads; the setters may be called while requests arrive.
#pragma once

#include "support/HttpServer.h"
#include "support/TestSupport.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavtest {

// --- wire-format helpers ---------------------------------------------------------------------

// The first n bytes of the SHA-256 of a host or lookup expression.
std::string digestPrefix(const std::string& expression, unsigned int n = 4);
// The host key of a host expression ("b.c/").
inline std::string hostKeyOf(const std::string& hostExpression)
{
    return digestPrefix(hostExpression, 4);
}
std::string fullHashOf(const std::string& expression);  // 32 bytes

// 4 bytes, most significant first.
std::string bigEndian32(unsigned int value);

// Add chunk body entry: host key, then its prefixes (none: the whole host).
struct AddEntry {
    std::string hostkey;
    std::vector<std::string> prefixes;
};
// Sub chunk body entry: host key; with no prefixes, `addNum` names the add chunk whose whole-host
// entry it refers to, else one add-chunk number per prefix.
struct SubEntry {
    std::string hostkey;
    unsigned int addNum = 0;
    std::vector<std::pair<unsigned int, std::string>> prefixes;
};

std::string encodeAddBody(const std::vector<AddEntry>& entries);
std::string encodeSubBody(const std::vector<SubEntry>& entries);
// "type:num:hashLen:length\n" + body.
std::string chunkData(const std::string& type, unsigned int num, unsigned int hashLen, const std::string& body);
// One full-hash answer entry: "list:addNum:length\n" + hash bytes.
std::string fullHashEntry(const std::string& list, unsigned int addNum, const std::string& hash);

// --- the service ----------------------------------------------------------------------------

class SafeBrowsingService {
public:
    SafeBrowsingService();
    ~SafeBrowsingService();

    std::string hostPort() const { return _http->hostPort(); }  // protocol v2
    std::string lookupHostPort() const { return _https->hostPort(); }  // Lookup API

    // Points the library's settings at this service for the scope (hosts, CA bundle, API key).
    class Environment {
    public:
        explicit Environment(const SafeBrowsingService& service);

    private:
        ScopedEnv _host, _lookup, _ca, _key;
    };
    static const char* apiKey()
    {
        return "TestKey-0123456789_abcdefghijklmnopqrst";
    }  // the one key of all local services

    // Lists. Chunks are served in the order they were added.
    void addChunk(const std::string& list, unsigned int num, unsigned int hashLen,
                  const std::vector<AddEntry>& entries);
    void subChunk(const std::string& list, unsigned int num, unsigned int hashLen,
                  const std::vector<SubEntry>& entries);
    void addFullHash(const std::string& list, unsigned int addNum, const std::string& hash);
    // Lists `expression` (under the host key of `hostExpression`) in add chunk `num` with a 4-byte
    // prefix, and knows its full hash when `withFullHash`.
    void listExpression(const std::string& list, unsigned int num, const std::string& hostExpression,
                        const std::string& expression, bool withFullHash = true);

    void setWait(unsigned int seconds);  // the "n:" line; 0 sends none
    // Lines sent after the list's redirect (e.g. "ad:1-3").
    void setExtraLines(const std::string& list, const std::string& lines);
    // Canonical URLs the Lookup API answers as listed (200 with a body); others get 204.
    void setLookupListed(const std::string& canonicalUrl, const std::string& verdict = "phishing");

    // Raw replacements: the download answer (given the request body), a redirect's data (given
    // the list), the full-hash answer (given the request body). An empty function restores the model.
    void setDownloadAnswer(std::function<std::string(const std::string& body)> answer);
    void setRedirectData(std::function<std::string(const std::string& list)> data);
    void setGethashAnswer(std::function<std::string(const std::string& body)> answer);
    // Called before a redirect is answered (may block, to hold the client inside a transfer).
    void setRedirectHook(std::function<void(const std::string& list)> hook);
    // An HTTP error answer: requests to `path` ("/safebrowsing/gethash", "/safebrowsing/api/lookup",
    // ...) are recorded as usual and answered with this status and body; status 0 restores the model.
    void setErrorAnswer(const std::string& path, int status, const std::string& body);

    size_t downloadCount() const;
    size_t redirectCount() const;
    size_t gethashCount() const;
    size_t lookupCount() const;
    std::vector<std::string> downloadBodies() const;
    std::vector<std::string> gethashBodies() const;
    std::vector<std::string> lookupBodies() const;

private:
    struct Chunk {
        std::string type;
        unsigned int num;
        std::string data;  // header and body
    };
    struct List {
        std::vector<Chunk> chunks;
        std::string extraLines;
    };

    HttpResponse handleHttp(const HttpRequest& request);
    HttpResponse answer(const std::string& path, HttpResponse modelAnswer);
    HttpResponse handleLookup(const HttpRequest& request);
    std::string downloadAnswer(const std::string& body);
    std::string redirectData(const std::string& list, const std::set<std::string>& held);
    std::string gethashAnswer(const std::string& body);

    mutable std::mutex _mutex;
    std::map<std::string, List> _lists;
    std::map<std::pair<std::string, unsigned int>, std::vector<std::string>> _fullHashes;
    std::map<std::string, std::string> _lookupListed;
    unsigned int _wait = 1800;
    std::map<std::string, std::set<std::string>> _pendingHeld;  // redirect id -> "a5", "s2" held
    unsigned int _redirectSeq = 0;
    std::function<std::string(const std::string&)> _downloadAnswer, _redirectData, _gethashAnswer;
    std::function<void(const std::string&)> _redirectHook;
    std::map<std::string, std::pair<int, std::string>> _errorAnswers;  // path -> status, body
    std::vector<std::string> _downloadBodies, _gethashBodies, _lookupBodies;
    size_t _redirects = 0;

    std::unique_ptr<HttpServer> _http;
    std::unique_ptr<HttpServer> _https;
};

}  // namespace tavtest
