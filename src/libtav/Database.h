// Rule storage: the decision-making database (rules stored by name, plus string sets) and private
// databases (string sets only), both over one SQLite connection owned by the object.
//
// The library never writes rules; it writes string-set rows and, only when it has to create a
// database itself, the schema. Every value from a caller reaches SQLite as a bound parameter.
// An object and its caches belong to one thread at a time; nothing here is locked.
#pragma once

#include "libtav/ExecutionContext.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <sqlite3.h>

// A failed SQLite call: `code` is SQLite's result code. what() is the message (or "SQLite error"
// when it is empty) followed by " (some SQLite function returned <code>)".
class SQLiteError : public std::runtime_error {
public:
    SQLiteError(int code, const std::string& message);
    int code;
};

// The column of the current row as a byte string of its full length; NULL gives "".
std::string sqlite3_column_string(sqlite3_stmt* stmt, int column);

// The names of all rules ("select name from functions"), each logged; SQLiteError on failure.
std::vector<std::string> funcs_in_db(sqlite3* db);

// The connection and the string sets. Not copied (a copy would close the connection twice) and not
// destroyed through a base pointer.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs the first statement of `sql` once. A statement that does not compile is logged and
    // returns 0; otherwise the finalize result (the step's error code when it failed). Never throws.
    int run_query(const std::string& sql);

    // Adds the pair, replacing an equal row. A statement that does not compile is logged, a failing
    // write is lost silently; the string-set cache is not touched.
    void insertIntoStringSet(const std::string& set, const std::string& value);

    // The values of `set` in the order read (empty when it has no rows). With `useCache` and a cache
    // already built, answers from the cache; otherwise reads every set and replaces the cache.
    // Throws SQLiteError when the table cannot be read; the old cache then stays.
    std::vector<std::string> loadStringSet(const std::string& set, bool useCache);

    bool stringIsInSet(const std::string& set, const std::string& value, bool useCache);

    std::string path;
    sqlite3* db;
    boost::shared_ptr<std::map<std::string, std::vector<std::string>>> stringSetCache;
};

// A store of string sets for scripts: opened from a file, created with its schema when missing,
// in memory when it cannot be created either.
class PrivateDatabase : public Database {
public:
    explicit PrivateDatabase(const std::string& path);
    ~PrivateDatabase();
};

class DecisionMakingDatabase : public Database {
public:
    class FunctionNotFoundError : public std::runtime_error {
    public:
        explicit FunctionNotFoundError(const std::string& name);
    };

    // Opens the file; when it cannot be opened, an empty in-memory rule database with the full schema.
    explicit DecisionMakingDatabase(const std::string& path);

    // An in-memory copy of a database image (the bytes of a database file), staged through a
    // temporary file that is gone when the constructor returns or throws.
    DecisionMakingDatabase(const char* data, unsigned int size);

    // Releases the function cache and the name list, then the connection.
    ~DecisionMakingDatabase();

    // The rule stored under `name`. The rule table is read once per object; later changes to the
    // file are not seen. A missing rule throws FunctionNotFoundError or, without `throwIfMissing`,
    // gives a copy of Function::EmptyFunction.
    Function loadFunctionByName(const std::string& name, bool throwIfMissing);

    // The rule names found when the database was opened, in SQLite's order; never refreshed.
    std::vector<std::string> functionNames;
    boost::shared_ptr<std::map<std::string, Function>> functionCache;
};
