/*
 * Turns exceptions and query results into plain strings that a test can compare, and opens the
 * database the fixture works on.
 */
#include "support/ListDatabase.h"

#include <exception>
#include <stdexcept>

namespace tavtest {

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

std::vector<std::string> rows(LocalSqliteDB& db, const std::string& sql)
{
    LocalSqliteDB::Statement& statement = db.prepareQuery(sql);
    LocalSqliteDB::StatementDropper drop(statement);
    std::vector<std::string> out;
    while (statement.next())
        out.push_back(statement.textColumn());
    return out;
}

// Members are initialised in declaration order: the directory, the connection in it, the
// reference, then gdb. Destruction runs backwards, so the directory goes last.
ListDatabase::ListDatabase() : connection(new LocalSqliteDB(dir.file("gdb.db"))), conn(*connection), gdb(conn) {}

ListDatabase::~ListDatabase() = default;

void ListDatabase::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(conn.handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because sqlite3_free releases the message.
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + text);
    }
}

}  // namespace tavtest
