// Safe Browsing URL canonicalisation: turns any URL text into the one canonical form that every list
// lookup, Lookup API request and lazy check starts from. Control bytes are dropped, every part is
// percent-unescaped until it stops changing, host dots are normalised, numeric hosts are written in
// standard form, path segments are resolved, and the joined URL is escaped once at the end.
// The functions keep no state and may run on several threads at once.
#pragma once

#include <string>

// The canonical URL of `url`, or "" when the text cannot be parsed as a URI.
std::string canonicalizeURL(const std::string& url);

// True for TAB, LF and CR only.
bool isTabOrCrOrLf(char c);

// uri_decode applied until the text no longer changes. A decoded zero byte ends the text.
std::string repeatedlyUnescape(std::string text);

// When `host` is a numeric IPv4 or IPv6 address (no name lookup), rewrites it in standard form
// (dotted quad, or the IPv6 text form in brackets) and returns true; else leaves it and returns false.
bool canonicalizeIP(std::string& host);

// The path with empty and "." segments removed and ".." resolved; a leading and a trailing slash
// are kept. A ".." with nothing left to remove stays.
std::string canonicalizePath(const std::string& path);
