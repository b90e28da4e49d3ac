// Internal to the GoogleDB units: the table names and the formatting of statement texts. Only the
// fixed table names are ever formatted into a text; every other value is bound.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace gdbsql {

constexpr const char* kLists = "lists";
constexpr const char* kUrls = "urls";
constexpr const char* kAChunks = "a_chunks";
constexpr const char* kSChunks = "s_chunks";
constexpr const char* kFullHashes = "full_hashes";
constexpr const char* kUpdates = "updates";
constexpr const char* kConfig = "config";

// The template with its "%s" filled by table names (every text is far shorter than the buffer).
inline std::string format(const char* tmpl, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* tmpl, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, tmpl);
    int n = std::vsnprintf(buffer, sizeof buffer, tmpl, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace gdbsql
