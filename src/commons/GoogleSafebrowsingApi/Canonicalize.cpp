#include "commons/GoogleSafebrowsingApi/Canonicalize.h"

#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

#include <arpa/inet.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct SoupURIFree {
    void operator()(SoupURI* uri) const { soup_uri_free(uri); }
};

bool isLineByte(char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

// Per byte: 1 when every part escapes it (controls, space, bytes from 0x7F, "%", "#"), 2 when only a
// user name, password or host does. Those are the bytes that the URI parser reads as the end of such
// a part; unescaping can produce them inside it, and written raw they would make the canonical URL
// parse into other parts (the parser decodes them back into the same part).
struct EscapeTable {
    unsigned char kind[256];
    EscapeTable()
    {
        for (int c = 0; c < 256; ++c) {
            kind[c] = (c <= 0x20 || c >= 0x7F || c == '%' || c == '#') ? 1 : 0;
        }
        for (unsigned char c : {':', '@', '/', '?', '[', ']', '\\'}) {
            kind[c] = 2;
        }
    }
};
const EscapeTable escapeTable;

// Writes `text` escaped at `out` and returns the end of what was written.
char* appendEscaped(char* out, const std::string& text, bool authorityPart)
{
    const unsigned char limit = authorityPart ? 2 : 1;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const unsigned char kind = escapeTable.kind[byte];
        if (kind != 0 && kind <= limit) {
            const std::string hex = charToHex(c, true);
            *out++ = '%';
            *out++ = hex[0];
            *out++ = hex[1];
        } else {
            *out++ = c;
        }
    }
    return out;
}

// Builds the host anew, in place: leading dots go, runs of dots become one, a trailing dot goes.
void normaliseHostDots(std::string& host)
{
    size_t kept = 0;
    for (size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c != '.' || (kept > 0 && host[kept - 1] != '.')) {
            host[kept++] = c;
        }
    }
    if (kept > 0 && host[kept - 1] == '.') {
        --kept;
    }
    host.resize(kept);
}

// The part of a path between its leading and its trailing slash, as canonicalizePath reads it.
struct PathBody {
    size_t begin;
    size_t end;
    bool leadingSlash;
    bool trailingSlash;
};

PathBody pathBody(const std::string& path)
{
    PathBody body{0, path.size(), false, false};
    body.leadingSlash = !path.empty() && path[0] == '/';
    if (body.leadingSlash) {
        ++body.begin;
    }
    body.trailingSlash = body.begin < body.end && path[body.end - 1] == '/';
    if (body.trailingSlash) {
        --body.end;
    }
    return body;
}

enum class Segment { Skipped, Parent, Name };

Segment segmentKind(const char* segment, size_t length)
{
    if (length == 0 || (length == 1 && segment[0] == '.')) {
        return Segment::Skipped;
    }
    if (length == 2 && segment[0] == '.' && segment[1] == '.') {
        return Segment::Parent;
    }
    return Segment::Name;
}

// Calls visit(start, length) for every segment of the body, split at "/" (empty segments included),
// in order, until visit returns false.
template <class Visit> void forEachSegment(const std::string& path, const PathBody& body, Visit visit)
{
    for (size_t start = body.begin;;) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos || slash > body.end) {
            slash = body.end;
        }
        if (!visit(start, slash - start) || slash >= body.end) {
            return;
        }
        start = slash + 1;
    }
}

// Whether canonicalizePath would give the path unchanged: no empty, "." or ".." segment between
// the leading and the trailing slash. Most paths are like that, and the check needs no copy.
bool isResolvedPath(const std::string& path)
{
    const PathBody body = pathBody(path);
    if (body.begin == path.size()) {
        return true;  // "" or "/"
    }
    bool resolved = true;
    forEachSegment(path, body, [&](size_t start, size_t length) {
        resolved = segmentKind(path.data() + start, length) == Segment::Name;
        return resolved;
    });
    return resolved;
}

// canonicalizePath keeps a ".." that has nothing left to remove; at the start of an absolute path the
// URI parser drops it (it cannot climb above the root), so the canonical URL drops it too, or its
// canonical form would change when parsed again.
void dropParentSegmentsAtRoot(std::string& path)
{
    while (path.compare(0, 3, "/..") == 0 && (path.size() == 3 || path[3] == '/')) {
        path.erase(path.size() == 3 ? 1 : 0, path.size() == 3 ? 2 : 3);
    }
}

}  // namespace

bool isTabOrCrOrLf(char c)
{
    return isLineByte(c);
}

std::string repeatedlyUnescape(std::string text)
{
    for (;;) {
        // Without a "%" or a zero byte decoding cannot change the text; most URL parts are like that.
        if (std::none_of(text.begin(), text.end(), [](char c) { return c == '%' || c == '\0'; })) {
            return text;
        }
        std::string decoded = uri_decode(text);
        if (decoded == text) {
            return decoded;
        }
        text.swap(decoded);
    }
}

bool canonicalizeIP(std::string& host)
{
    // The numeric forms getaddrinfo accepts use only these bytes (an IPv6 address always has a ":",
    // and its scope may be a name); anything else is no address, and the call is not cheap.
    if (host.find(':') == std::string::npos &&
        host.find_first_not_of("0123456789abcdefABCDEFxX.") != std::string::npos) {
        return false;
    }
    struct addrinfo hints = {};
    hints.ai_flags = AI_NUMERICHOST;
    struct addrinfo* answer = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &answer) != 0 || !answer) {
        return false;
    }
    std::unique_ptr<struct addrinfo, decltype(&freeaddrinfo)> owner(answer, &freeaddrinfo);

    if (answer->ai_family == AF_INET) {
        char text[16];
        const void* address = &reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr;
        if (!inet_ntop(AF_INET, address, text, sizeof text)) {
            return false;
        }
        host = text;
        return true;
    }
    if (answer->ai_family == AF_INET6) {
        char text[46];
        const void* address = &reinterpret_cast<const sockaddr_in6*>(answer->ai_addr)->sin6_addr;
        if (!inet_ntop(AF_INET6, address, text, sizeof text)) {
            return false;
        }
        host = std::string("[") + text + "]";
        return true;
    }
    return false;
}

std::string canonicalizePath(const std::string& path)
{
    if (path.empty()) {
        return "";
    }
    const PathBody body = pathBody(path);

    // The kept segments as (start, length) in `path`; no copies until the result is built.
    std::vector<std::pair<size_t, size_t>> kept;
    forEachSegment(path, body, [&](size_t start, size_t length) {
        switch (segmentKind(path.data() + start, length)) {
        case Segment::Skipped:
            break;
        case Segment::Parent: {
            const bool lastIsParent =
                !kept.empty() && segmentKind(path.data() + kept.back().first, kept.back().second) == Segment::Parent;
            if (!kept.empty() && !lastIsParent) {
                kept.pop_back();
            } else {
                kept.emplace_back(start, length);
            }
            break;
        }
        case Segment::Name:
            kept.emplace_back(start, length);
            break;
        }
        return true;
    });

    std::string result;
    result.reserve(path.size());
    if (body.leadingSlash) {
        result += '/';
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) {
            result += '/';
        }
        result.append(path, kept[i].first, kept[i].second);
    }
    if (body.trailingSlash) {
        result += '/';
    }
    return result;
}

namespace {

bool isAscii(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void lowerAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

// Dots, numeric form and ASCII form of an unescaped host. For a host that the IDNA conversion does
// not map that is all. The mapping of a non-ASCII host can produce what the earlier steps would have
// changed (a full-width digit becomes a digit of a numeric host, a full-width "%" or digits around a
// dropped character make an escape), and parsing the canonical URL again would apply them. So such
// a host goes round again until it stands still; one that does not settle within a few rounds is
// dropped like a name that cannot be converted.
std::string canonicalHost(std::string host, bool& numeric)
{
    for (int round = 0; round < 8; ++round) {
        normaliseHostDots(host);
        numeric = canonicalizeIP(host);
        // Without non-ASCII bytes the IDNA conversion only lowers the letters (no label is mapped);
        // done here directly, it spares GLib's walk over UTF-8 characters. A host that is not valid
        // UTF-8 is not converted at all: GLib's IDNA mapping reads such text past its end, and
        // dropping the host would drop it from every lookup expression. Its letters are lowered and
        // its other bytes left to the final escaping, the way the lists write such hosts.
        const bool mapped = !isAscii(host) && g_utf8_validate(host.data(), static_cast<gssize>(host.size()), nullptr);
        if (mapped) {
            host = hostname_to_ascii(host);
        } else {
            lowerAscii(host);
        }
        if (host.find('%') == std::string::npos) {
            if (!mapped) {
                return host;
            }
            continue;  // the converted host goes round once more
        }
        std::string unescaped = repeatedlyUnescape(host);
        if (!mapped && unescaped == host) {
            return host;
        }
        host.swap(unescaped);
    }
    numeric = false;
    return "";
}

std::string canonicalizeOnce(const std::string& url, bool isSecondRound)
{
    const bool hasLineBytes = std::any_of(url.begin(), url.end(), [](char c) { return isLineByte(c); });
    const bool hasColon = url.find(':') != std::string::npos;
    std::string text;
    if (hasLineBytes || !hasColon) {
        text.reserve(url.size() + 7);
        for (char c : url) {
            if (!isLineByte(c)) {
                text += c;
            }
        }
        if (text.find(':') == std::string::npos) {
            text.insert(0, "http://");
        }
    }
    const char* parsed = (hasLineBytes || !hasColon) ? text.c_str() : url.c_str();

    std::string scheme, user, password, host, path, query;
    bool hasUser = false, hasPassword = false, hasHost = false, hasQuery = false;
    unsigned int port = 0;
    {
        std::unique_ptr<SoupURI, SoupURIFree> uri(soup_uri_new(parsed));
        if (!uri) {
            return "";
        }
        if (uri->host) {
            hasHost = true;
            host = repeatedlyUnescape(uri->host);
        }
        if (uri->path) {
            path = repeatedlyUnescape(uri->path);
        }
        if (uri->query) {
            hasQuery = true;
            query = repeatedlyUnescape(uri->query);
        }
        scheme = repeatedlyUnescape(uri->scheme ? uri->scheme : "");
        if (uri->user) {
            hasUser = true;
            user = repeatedlyUnescape(uri->user);
            if (uri->password) {
                hasPassword = true;
                password = repeatedlyUnescape(uri->password);
            }
        }
        if (uri->port != 0 && !soup_uri_uses_default_port(uri.get())) {
            port = uri->port;
        }
    }

    bool numericHost = false;
    host = canonicalHost(std::move(host), numericHost);
    if (!isResolvedPath(path)) {
        path = canonicalizePath(path);
        dropParentSegmentsAtRoot(path);
    }
    // An unescaped "?" in the path is where a parser of the canonical URL starts the query; the
    // segments in front of it must be resolved on their own ('/a/..?b' would otherwise change).
    const std::string::size_type questionMark = path.find('?');
    if (questionMark != std::string::npos) {
        std::string head = canonicalizePath(path.substr(0, questionMark));
        dropParentSegmentsAtRoot(head);
        path = head + path.substr(questionMark);
    }

    const std::string portText = port ? ":" + std::to_string(port) : std::string();
    // Escaping needs at most three bytes per byte: the output is sized once for the whole URL and
    // cut to what was written.
    const size_t joinedLength = scheme.size() + 3 + user.size() + 1 + password.size() + 1 + host.size() +
                                portText.size() + path.size() + 1 + query.size();
    std::string result(joinedLength * 3, '\0');
    char* const begin = &result[0];
    char* out = appendEscaped(begin, scheme, false);
    out = std::copy_n("://", 3, out);
    if (hasUser) {
        out = appendEscaped(out, user, true);
        if (hasPassword) {
            *out++ = ':';
            out = appendEscaped(out, password, true);
        }
        *out++ = '@';
    }
    out = appendEscaped(out, host, !numericHost);
    out = std::copy(portText.begin(), portText.end(), out);
    out = appendEscaped(out, path, false);
    if (hasQuery) {
        *out++ = '?';
        out = appendEscaped(out, query, false);
    }
    result.resize(out - begin);

    // A URI without an authority ("mailto:a@b", "https:") comes out as "scheme://" and its path, which
    // the parser reads as an authority. Canonicalising that text once more gives the form that stays
    // fixed; it has an authority, so one more round is all it takes.
    if (!hasHost && !isSecondRound) {
        return canonicalizeOnce(result, true);
    }
    return result;
}

}  // namespace

std::string canonicalizeURL(const std::string& url)
{
    return canonicalizeOnce(url, false);
}
