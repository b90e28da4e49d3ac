// The anti-phishing check: whether a page's host is the host of one of the links that a custom
// search returns for a query, whether a text is a payment-card number, and the HTML of an input
// element read through JavaScriptCore.
//
// The host constructs the object and calls it; nothing inside the library does. A search runs on
// the calling thread and blocks it until the service answers or the transfer fails. Every search
// makes its own HTTPS session, which verifies the server's certificate and host name against the
// CA bundle setting, or the system's CA file when that setting is empty.
#pragma once

#include <json/value.h>

#include <string>

struct OpaqueWKBundleFrame;
struct OpaqueWKBundleNodeHandle;

class AntiPhishingSolution {
public:
    // Builds the request prefix from the settings: the custom-search host, the API key and the
    // search-engine identifier, read once here.
    AntiPhishingSolution();

    // True when the host was not confirmed: the search failed, the answer had no result list, or
    // no result link has exactly this host. False when some result link's host equals `host`.
    // Never throws on a network or answer failure.
    bool check(const std::string& query, const std::string& host);

    // The body of the search answer, or "" on any failure (logged). The query is the value of the
    // "q" parameter: bytes that may not stand there unencoded are percent-encoded first, so an
    // already encoded query goes out unchanged and raw text cannot add or override parameters.
    std::string googleSearch(const std::string& query);

    // The "items" member of a JSON object answer, or a null value (not JSON, not an object, no
    // such member, or nested too deep).
    Json::Value parseStringJson(const std::string& text);

    // Whether some element of the array has a string member "link" whose host, as libsoup parses
    // it, equals `host` byte for byte. Anything that is not an array, an object element or a
    // string link does not match.
    bool matchHost(Json::Value items, const std::string& host);

    // Luhn test of a text of 13 to 19 decimal digits; any other text is false.
    bool isCardNumber(const std::string& text);

    // The outerHTML of the node's JavaScript wrapper in the frame's normal script world, in UTF-8,
    // or "" when the frame, node, context or wrapper is missing, the wrapper is not an object or
    // its outerHTML is not a string. Runs on the thread that owns the frame's JavaScript context.
    std::string getHTMLInputElement(OpaqueWKBundleFrame const* frame, OpaqueWKBundleNodeHandle const* node);

private:
    std::string _queryPrefix;  // the request URL up to and including "&q="
};
