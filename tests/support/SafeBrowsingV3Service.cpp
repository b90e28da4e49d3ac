/*
 * Answers full-hash requests from an in-memory table of lists, on the server's thread, while a
 * test may change that table from its own. handle() gives a fixed answer if one is set; otherwise
 * it checks the request, records its prefix and gathers the matching hashes list by list. One
 * mutex covers the table, the flags and the recorded prefixes, so a request sees the state either
 * before or after a setter call.
 */
#include "support/SafeBrowsingV3Service.h"

#include "commons/Digest.h"

namespace tavtest {
namespace {

HttpResponse answerWith(int status, const std::string& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

}  // namespace

SafeBrowsingV3Service::SafeBrowsingV3Service()
    : _server([this](const HttpRequest& r) { return handle(r); }, HttpServer::Https)
{
}

void SafeBrowsingV3Service::listFullHash(const std::string& list, const std::string& fullHash)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lists[list].push_back(fullHash);
}

// Takes no lock here: listFullHash() locks the mutex, which is not recursive.
void SafeBrowsingV3Service::listExpression(const std::string& list, const std::string& expression)
{
    listFullHash(list, sha256sum(expression));
}

void SafeBrowsingV3Service::setWithMetadata(bool withMetadata)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _withMetadata = withMetadata;
}

void SafeBrowsingV3Service::answerAlways(HttpResponse response)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _answerAlways = true;
    _always = std::move(response);
}

void SafeBrowsingV3Service::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lists.clear();
    _withMetadata = false;
    _answerAlways = false;
    _prefixes.clear();
    _server.clearRequests();
}

std::vector<std::string> SafeBrowsingV3Service::prefixesAsked() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _prefixes;
}

HttpResponse SafeBrowsingV3Service::handle(const HttpRequest& request)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Comes before any parsing, so while a fixed answer is set even a malformed request gets it,
    // and no prefix is recorded.
    if (_answerAlways) {
        return _always;
    }
    const std::string& body = request.body;
    const size_t colon = body.find(':');
    const size_t lineFeed = body.find('\n');
    // A prefix byte may itself be a colon. One found after the line feed belongs to the prefix,
    // not to the header, and is refused.
    if (request.method != "POST" || request.path != "/safebrowsing/gethash" || colon == std::string::npos ||
        lineFeed == std::string::npos || colon > lineFeed) {
        return answerWith(400, "bad request");
    }
    const std::string length = body.substr(0, colon);
    // Both numbers must be the same digits and equal the byte count after the line feed. For
    // "4:4\n" plus 4 bytes, the line feed is at 3 and 8 - 3 - 1 = 4. The digit check comes first
    // because std::stoul throws on text that is not a number.
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos ||
        body.substr(colon + 1, lineFeed - colon - 1) != length || body.size() - lineFeed - 1 != std::stoul(length)) {
        return answerWith(400, "bad request");
    }
    const std::string prefix = body.substr(lineFeed + 1);
    _prefixes.push_back(prefix);

    std::string answer = "600\n";
    bool any = false;
    for (const auto& list : _lists) {
        std::vector<std::string> matching;
        for (const std::string& hash : list.second) {
            // A prefix longer than the stored hash does not match, since compare() stops at the
            // end of the hash.
            if (hash.compare(0, prefix.size(), prefix) == 0) {
                matching.push_back(hash);
            }
        }
        if (matching.empty()) {
            continue;
        }
        any = true;
        answer += list.first + ":32:" + std::to_string(matching.size()) + (_withMetadata ? ":m" : "") + "\n";
        for (const std::string& hash : matching) {
            answer += hash;
        }
        if (_withMetadata) {
            for (size_t i = 0; i < matching.size(); ++i) {
                // The text holds a line feed on purpose, so a reader has to go by the length and
                // not by lines. The first entry is 12 bytes: "12\nmeta\n data 0".
                const std::string metadata = "meta\n data " + std::to_string(i);
                answer += std::to_string(metadata.size()) + "\n" + metadata;
            }
        }
    }
    if (!any) {
        return answerWith(204, "");
    }
    return answerWith(200, answer);
}

SafeBrowsingV3Service::Environment::Environment(const SafeBrowsingV3Service& service)
    : _host("TAV_SB_V3_HOST", service.hostPort()),
      _bundle("TAV_CA_BUNDLE", TestCa::get().caCert),
      _key("TAV_API_KEY", apiKey())
{
}

}  // namespace tavtest
