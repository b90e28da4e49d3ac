// URL parts, percent-encoding, DNS and host-name conversion over libsoup 2.4 and GLib.
// Arguments reach libsoup and GLib as C strings: bytes after an embedded zero byte are not seen.
#pragma once

#include <string>

// The host, path or query of the URL as libsoup parses it, "" when the URL has no such part.
// Each throws std::runtime_error "<function name>(): Can't create SoupURI" when libsoup rejects
// the URL.
std::string host_from_url(const std::string& url);
std::string path_from_url(const std::string& url);
std::string query_from_url(const std::string& url);

// Percent-encoding of the characters libsoup escapes by itself, and the decoding of every escape
// (the result ends at a decoded zero byte).
std::string uri_encode(const std::string& text);
std::string uri_decode(const std::string& text);

// True when the host name resolves (blocks for as long as the platform resolver takes).
bool domainExists(const std::string& host);

// The ASCII (IDNA) and Unicode forms of a host name; "" when GLib rejects the name.
std::string hostname_to_ascii(const std::string& host);
std::string hostname_to_unicode(const std::string& host);

// Takes ownership of a g_malloc'd C string: copies it, releases it with g_free (also when the copy
// fails) and returns the copy. NULL gives "".
std::string adoptGlibStringResult(char* text);
