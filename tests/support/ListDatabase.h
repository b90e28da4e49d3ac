// A list database for the Safe Browsing tests: a temporary directory, one connection on
// "gdb.db" in it and a GoogleDB on that connection (which creates the schema), with small
// readers for checking what was stored.
//
//   struct MyTest : ::testing::Test, tavtest::ListDatabase {};
//   gdb.insertList("goog-malware-shavar");
//   EXPECT_EQ(rows("SELECT name FROM lists;"), std::vector<std::string>{"goog-malware-shavar"});
#pragma once

#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavtest {

// The text of the exception a call raises, or "(no exception)".
std::string errorOf(const std::function<void()>& call);

// The first column of every row of a query on a connection, as text.
std::vector<std::string> rows(LocalSqliteDB& db, const std::string& sql);

struct ListDatabase {
    ListDatabase();
    virtual ~ListDatabase();

    std::vector<std::string> rows(const std::string& sql) { return tavtest::rows(conn, sql); }
    // Runs SQL directly (settings rows, for instance, which the library never writes);
    // std::runtime_error with SQLite's text when it fails.
    void exec(const std::string& sql);

    TempDir dir;
    std::unique_ptr<LocalSqliteDB> connection;
    LocalSqliteDB& conn;
    GoogleDB gdb;
};

}  // namespace tavtest
