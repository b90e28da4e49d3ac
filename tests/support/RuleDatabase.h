// Fixtures for the script runtime's tests and benchmarks: real rule-database files, precompiled Lua
// chunks and directory listings.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavtest {

typedef std::vector<std::pair<std::string, std::string>> Pairs;

// Creates a rule database file with tables functions, settings and string_set_items; rules are
// (name, chunk) stored as blobs byte for byte, set items are (set name, value).
void makeRuleDatabase(const std::string& path, const Pairs& rules, const Pairs& setItems = Pairs());

// Runs SQL on the file through a connection of its own; throws std::runtime_error on failure.
void sqlExec(const std::string& path, const std::string& sql);

// The first column of every row of a query on the file, as text.
std::vector<std::string> sqlColumn(const std::string& path, const std::string& sql);

// The source compiled by Lua 5.1 into a binary chunk (lua_dump).
std::string precompileLua(const std::string& source);

// Names in a directory, "." and ".." left out.
std::vector<std::string> listDirectory(const std::string& path);

}  // namespace tavtest
