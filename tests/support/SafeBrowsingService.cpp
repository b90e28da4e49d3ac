/*
 * Plays the Safe Browsing service for tests: an HTTP server answers list downloads, redirects and
 * full-hash requests, and an HTTPS server answers URL lookups. A test fills the model with chunks,
 * hashes and verdicts; a download answer then names redirect URLs for lists with chunks the client
 * lacks, and fetching such a URL returns those chunks. Callbacks can replace the computed answers,
 * and an error answer can replace the final response for a path. The test's thread and both server
 * threads share the model under one mutex, which is released before a callback runs.
 */
#include "support/SafeBrowsingService.h"

#include "commons/Digest.h"

#include <sstream>

namespace tavtest {

std::string digestPrefix(const std::string& expression, unsigned int n)
{
    return sha256sum_truncated(expression, n);
}

std::string fullHashOf(const std::string& expression)
{
    return sha256sum(expression);
}

// Fills from the last byte backwards, lowest bits first: 258 becomes 00 00 01 02.
std::string bigEndian32(unsigned int value)
{
    std::string out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
    return out;
}

// Writes the host key, a count byte and the prefixes back to back for each entry. The count is a
// single byte, so an entry can describe at most 255 prefixes; with none, the entry ends after a
// zero count.
std::string encodeAddBody(const std::vector<AddEntry>& entries)
{
    std::string out;
    for (const AddEntry& e : entries) {
        out += e.hostkey;
        out += static_cast<char>(e.prefixes.size());
        for (const std::string& p : e.prefixes)
            out += p;
    }
    return out;
}

std::string encodeSubBody(const std::vector<SubEntry>& entries)
{
    std::string out;
    for (const SubEntry& e : entries) {
        out += e.hostkey;
        out += static_cast<char>(e.prefixes.size());
        // With a zero count, one add chunk number follows for the whole entry. Otherwise each
        // prefix is preceded by an add chunk number of its own.
        if (e.prefixes.empty())
            out += bigEndian32(e.addNum);
        for (const auto& p : e.prefixes)
            out += bigEndian32(p.first) + p.second;
    }
    return out;
}

// The header carries the body's byte length, so a reader can find the end of binary data. An add
// chunk 7 with one 4-byte host key, the count byte and one 4-byte prefix starts with "a:7:4:9" and
// a newline.
std::string chunkData(const std::string& type, unsigned int num, unsigned int hashLen, const std::string& body)
{
    return type + ":" + std::to_string(num) + ":" + std::to_string(hashLen) + ":" + std::to_string(body.size()) + "\n" +
           body;
}

std::string fullHashEntry(const std::string& list, unsigned int addNum, const std::string& hash)
{
    return list + ":" + std::to_string(addNum) + ":" + std::to_string(hash.size()) + "\n" + hash;
}

// The servers' ports are ephemeral, so the variables can only be set once the service has been
// constructed.
SafeBrowsingService::Environment::Environment(const SafeBrowsingService& service)
    : _host("TAV_SB_HOST", service.hostPort()),
      _lookup("TAV_SB_LOOKUP_HOST", service.lookupHostPort()),
      _ca("TAV_CA_BUNDLE", TestCa::get().caCert),
      _key("TAV_API_KEY", apiKey())
{
}

SafeBrowsingService::SafeBrowsingService()
{
    _http.reset(new HttpServer([this](const HttpRequest& r) { return handleHttp(r); }));
    _https.reset(new HttpServer([this](const HttpRequest& r) { return handleLookup(r); }, HttpServer::Https));
}

SafeBrowsingService::~SafeBrowsingService()
{
    // Stop the servers before the state their handlers use goes away.
    _http.reset();
    _https.reset();
}

void SafeBrowsingService::addChunk(const std::string& list, unsigned int num, unsigned int hashLen,
                                   const std::vector<AddEntry>& entries)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The chunk is encoded here, once; redirect answers later just join the stored bytes.
    _lists[list].chunks.push_back({"a", num, chunkData("a", num, hashLen, encodeAddBody(entries))});
}

void SafeBrowsingService::subChunk(const std::string& list, unsigned int num, unsigned int hashLen,
                                   const std::vector<SubEntry>& entries)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lists[list].chunks.push_back({"s", num, chunkData("s", num, hashLen, encodeSubBody(entries))});
}

void SafeBrowsingService::addFullHash(const std::string& list, unsigned int addNum, const std::string& hash)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fullHashes[{list, addNum}].push_back(hash);
}

void SafeBrowsingService::listExpression(const std::string& list, unsigned int num, const std::string& hostExpression,
                                         const std::string& expression, bool withFullHash)
{
    // No lock is taken here, since addChunk and addFullHash each lock the mutex themselves.
    // Without the full hash, a client finds the prefix in the list but gets no full hash from this
    // call to confirm it.
    addChunk(list, num, 4, {{hostKeyOf(hostExpression), {digestPrefix(expression)}}});
    if (withFullHash)
        addFullHash(list, num, fullHashOf(expression));
}

// Zero leaves the "n:" line out of computed download answers.
void SafeBrowsingService::setWait(unsigned int seconds)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _wait = seconds;
}

void SafeBrowsingService::setExtraLines(const std::string& list, const std::string& lines)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Also creates the list if it is new, so a list can have extra lines and no chunks.
    _lists[list].extraLines = lines;
}

void SafeBrowsingService::setLookupListed(const std::string& canonicalUrl, const std::string& verdict)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lookupListed[canonicalUrl] = verdict;
}

void SafeBrowsingService::setDownloadAnswer(std::function<std::string(const std::string&)> answer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _downloadAnswer = std::move(answer);
}

void SafeBrowsingService::setRedirectData(std::function<std::string(const std::string&)> data)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _redirectData = std::move(data);
}

void SafeBrowsingService::setGethashAnswer(std::function<std::string(const std::string&)> answer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _gethashAnswer = std::move(answer);
}

void SafeBrowsingService::setRedirectHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _redirectHook = std::move(hook);
}

// Status 0 removes the error answer for the path, which brings the normal answer back.
void SafeBrowsingService::setErrorAnswer(const std::string& path, int status, const std::string& body)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (status == 0)
        _errorAnswers.erase(path);
    else
        _errorAnswers[path] = {status, body};
}

// Counts requests that were answered with a configured error too, because the body is recorded
// before the error is put in place.
size_t SafeBrowsingService::downloadCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _downloadBodies.size();
}

size_t SafeBrowsingService::redirectCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _redirects;
}

size_t SafeBrowsingService::gethashCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _gethashBodies.size();
}

size_t SafeBrowsingService::lookupCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lookupBodies.size();
}

std::vector<std::string> SafeBrowsingService::downloadBodies() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _downloadBodies;
}

std::vector<std::string> SafeBrowsingService::gethashBodies() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _gethashBodies;
}

std::vector<std::string> SafeBrowsingService::lookupBodies() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lookupBodies;
}

namespace {

// Empty pieces are dropped, so doubled or trailing delimiters leave no trace in the result.
std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, delimiter))
        if (!piece.empty())
            out.push_back(piece);
    return out;
}

// "1-3,5" into "a1", "a2", "a3", "a5" for type "a".
void addHeld(const std::string& type, const std::string& ranges, std::set<std::string>& held)
{
    for (const std::string& piece : split(ranges, ',')) {
        std::vector<std::string> bounds = split(piece, '-');
        unsigned long a = std::stoul(bounds[0]);
        // A single number is a range of one: "5" gives a and b both 5.
        unsigned long b = bounds.size() > 1 ? std::stoul(bounds[1]) : a;
        // Adds at most 100000 numbers per range, so a huge upper bound can't stall the server; a
        // reversed range adds nothing.
        for (unsigned long n = a; n <= b && n - a < 100000; ++n)
            held.insert(type + std::to_string(n));
    }
}

HttpResponse textResponse(const std::string& body)
{
    HttpResponse response;
    response.status = body.empty() ? 204 : 200;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    response.body = body;
    return response;
}

}  // namespace

// The caller has already computed the model answer, so recording and counting happen even when an
// error replaces it. It locks the mutex, so callers must not hold it.
HttpResponse SafeBrowsingService::answer(const std::string& path, HttpResponse modelAnswer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _errorAnswers.find(path);
    if (it == _errorAnswers.end())
        return modelAnswer;
    HttpResponse error;
    error.status = it->second.first;
    error.headers = {{"Content-Type", "text/html"}};
    error.body = it->second.second;
    return error;
}

HttpResponse SafeBrowsingService::handleHttp(const HttpRequest& request)
{
    if (request.path == "/safebrowsing/downloads")
        return answer(request.path, textResponse(downloadAnswer(request.body)));
    if (request.path == "/safebrowsing/gethash")
        return answer(request.path, textResponse(gethashAnswer(request.body)));
    if (request.path.compare(0, 4, "/rd/") == 0) {
        std::function<void(const std::string&)> hook;
        std::function<std::string(const std::string&)> raw;
        std::string list;
        std::set<std::string> held;
        {
            // Everything needed is copied out under the lock, which ends before the hook runs. The
            // hook may therefore call the service's own methods, and redirectData can lock again.
            std::lock_guard<std::mutex> lock(_mutex);
            ++_redirects;
            std::string id = request.path.substr(4);
            size_t slash = id.find('/');
            // For "/rd/goog-malware-shavar/3" the id is "goog-malware-shavar/3" and the list is
            // the part before the slash.
            list = id.substr(0, slash);
            // An id that was never handed out yields an empty set, so all the list's chunks are
            // sent.
            held = _pendingHeld[id];
            hook = _redirectHook;
            raw = _redirectData;
        }
        // Runs before the data is collected, so chunks the hook adds are part of this same answer.
        if (hook)
            hook(list);
        return textResponse(raw ? raw(list) : redirectData(list, held));
    }
    HttpResponse missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

std::string SafeBrowsingService::downloadAnswer(const std::string& body)
{
    std::function<std::string(const std::string&)> raw;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _downloadBodies.push_back(body);
        raw = _downloadAnswer;
    }
    // Called without the lock, so the callback may use the service's methods.
    if (raw)
        return raw(body);

    std::lock_guard<std::mutex> lock(_mutex);
    std::string answer = _wait ? "n:" + std::to_string(_wait) + "\n" : "";
    for (const std::string& line : split(body, '\n')) {
        size_t semicolon = line.find(';');
        std::string list = line.substr(0, semicolon);
        std::set<std::string> held;
        if (semicolon != std::string::npos) {
            std::vector<std::string> parts = split(line.substr(semicolon + 1), ':');
            // The text after the semicolon is read in pairs of type and ranges: "a:1-3:s:5" gives
            // a1, a2, a3 and s5. An unpaired last part is ignored.
            for (size_t i = 0; i + 1 < parts.size(); i += 2)
                addHeld(parts[i], parts[i + 1], held);
        }
        // Written even for a list the model doesn't know, which then gets no further lines.
        answer += "i:" + list + "\n";
        auto it = _lists.find(list);
        if (it == _lists.end())
            continue;
        bool missing = false;
        for (const Chunk& c : it->second.chunks)
            missing = missing || !held.count(c.type + std::to_string(c.num));
        if (missing) {
            // The sequence number makes each id distinct, and the held set is stored under it
            // because the later redirect request doesn't say what the client has. With chunks a1
            // and a2 and a client holding a1, the redirect sends only a2.
            std::string id = list + "/" + std::to_string(++_redirectSeq);
            _pendingHeld[id] = held;
            answer += "u:" + hostPort() + "/rd/" + id + "\n";
        }
        answer += it->second.extraLines;
    }
    return answer;
}

std::string SafeBrowsingService::redirectData(const std::string& list, const std::set<std::string>& held)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::string data;
    auto it = _lists.find(list);
    if (it == _lists.end())
        return data;
    // Chunks go out in the order they were added, not by number.
    for (const Chunk& c : it->second.chunks)
        if (!held.count(c.type + std::to_string(c.num)))
            data += c.data;
    return data;
}

std::string SafeBrowsingService::gethashAnswer(const std::string& body)
{
    std::function<std::string(const std::string&)> raw;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _gethashBodies.push_back(body);
        raw = _gethashAnswer;
    }
    if (raw)
        return raw(body);

    // The header line is two numbers, such as "4:8" before two 4-byte prefixes. Only the first is
    // used; the number of prefixes follows from the bytes present. A body without this shape gets
    // an empty answer, sent as 204.
    size_t lf = body.find('\n');
    if (lf == std::string::npos)
        return "";
    std::vector<std::string> header = split(body.substr(0, lf), ':');
    if (header.size() != 2)
        return "";
    size_t prefixLength = std::stoul(header[0]);
    std::string prefixes = body.substr(lf + 1);
    std::lock_guard<std::mutex> lock(_mutex);
    std::string answer;
    std::set<std::string> sent;
    // The check for a zero length keeps the loop from running forever; leftover bytes shorter than
    // a prefix are ignored.
    for (size_t at = 0; prefixLength && at + prefixLength <= prefixes.size(); at += prefixLength) {
        std::string prefix = prefixes.substr(at, prefixLength);
        for (const auto& known : _fullHashes)
            for (const std::string& hash : known.second) {
                // The key holds list, chunk number and hash, so a prefix asked for twice gets one
                // entry, while a hash known in two lists gets one for each.
                std::string key = known.first.first + ":" + std::to_string(known.first.second) + ":" + hash;
                if (hash.compare(0, prefixLength, prefix) == 0 && sent.insert(key).second)
                    answer += fullHashEntry(known.first.first, known.first.second, hash);
            }
    }
    return answer;
}

HttpResponse SafeBrowsingService::handleLookup(const HttpRequest& request)
{
    HttpResponse model;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _lookupBodies.push_back(request.body);
        // Requests for other paths are recorded as well, then answered with 204.
        if (request.path != "/safebrowsing/api/lookup")
            return textResponse("");
        size_t lf = request.body.find('\n');
        // The URL is whatever follows the first newline and must equal the registered one exactly;
        // an unlisted URL gets 204.
        std::string url = lf == std::string::npos ? "" : request.body.substr(lf + 1);
        auto it = _lookupListed.find(url);
        model = textResponse(it == _lookupListed.end() ? "" : it->second);
    }
    // Called after the block has released the mutex, because answer() locks it again and
    // std::mutex is not recursive.
    return answer(request.path, model);
}

}  // namespace tavtest
