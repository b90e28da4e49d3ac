#include "libtav/Database.h"

#include "NUXInterface.h"
#include "commons/FileUtils.h"
#include "commons/Settings.h"
#include "commons/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const char* const kPrivateSchema[] = {
    "CREATE TABLE IF NOT EXISTS \"data\" (id integer primary key,data text not null);",
    ("CREATE TABLE IF NOT EXISTS \"string_set_items\" (set_name text not null,value text not null,"
     "primary key (set_name, value));"),
    "CREATE INDEX IF NOT EXISTS string_set_items_set_name_index ON string_set_items (set_name);",
};

const char* const kRuleFallbackSchema[] = {
    "CREATE TABLE \"functions\" (name text not null primary key,bytecode text not null);",
    "CREATE TABLE IF NOT EXISTS \"settings\" (name text not null primary key,value text not null);",
    "INSERT INTO \"settings\" VALUES('version','0');",
    kPrivateSchema[1],
    kPrivateSchema[2],
};

const char kInsertSetItem[] = "REPLACE INTO string_set_items (set_name, value) VALUES (?, ?)";

void logQueryError(sqlite3* db, const char* sql)
{
    NUX_Print(1, 0, "Error #%s while run query: %s\n", sqlite3_errmsg(db), sql);
}

// Finalizes on every way out of a read.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void prepareOrThrow(sqlite3* db, const char* sql, Statement& st)
{
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SQLiteError(rc, "");
}

// Opens `path` into `*out`; on failure closes the handle SQLite returned and leaves null.
int openDatabase(const char* path, int flags, sqlite3** out)
{
    int rc = sqlite3_open_v2(path, out, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(*out);
        *out = nullptr;
    }
    return rc;
}

void openMemoryOrThrow(sqlite3** out)
{
    int rc = openDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, out);
    if (rc != SQLITE_OK)
        throw SQLiteError(rc, "");
}

// A URI naming the file as it is: every byte but the unreserved ones and "/" percent-encoded, so that
// "?", "#" and "%" in the directory stay part of the name.
std::string fileUri(const std::string& path, const char* query)
{
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%' + charToHex(static_cast<char>(c), true);
        }
    }
    return uri + "?" + query;
}

}  // namespace

SQLiteError::SQLiteError(int code, const std::string& message)
    : std::runtime_error([&] {
          std::ostringstream text;
          text << (message.empty() ? "SQLite error" : message) << " (some SQLite function returned " << code << ")";
          return text.str();
      }()),
      code(code)
{
}

DecisionMakingDatabase::FunctionNotFoundError::FunctionNotFoundError(const std::string& name)
    : std::runtime_error("Function not found: " + name)
{
}

std::string sqlite3_column_string(sqlite3_stmt* stmt, int column)
{
    // Text first, then its length: the length is that of the text form.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text)
        return std::string();
    int len = sqlite3_column_bytes(stmt, column);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(len));
}

std::vector<std::string> funcs_in_db(sqlite3* db)
{
    Statement st;
    prepareOrThrow(db, "select name from functions", st);
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        names.push_back(sqlite3_column_string(st.stmt, 0));
        NUX_Print(1, 4, "DB func ---> %s\n", names.back().c_str());
    }
    if (rc != SQLITE_DONE)
        throw SQLiteError(rc, "");
    return names;
}

Database::Database() : db(nullptr) {}

Database::~Database()
{
    sqlite3_close(db);
}

int Database::run_query(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        logQueryError(db, sql.c_str());
    else
        sqlite3_step(stmt);
    return sqlite3_finalize(stmt);
}

void Database::insertIntoStringSet(const std::string& set, const std::string& value)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kInsertSetItem, -1, &stmt, nullptr) != SQLITE_OK) {
        logQueryError(db, kInsertSetItem);
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_bind_text64(stmt, 1, set.data(), set.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_text64(stmt, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

std::vector<std::string> Database::loadStringSet(const std::string& set, bool useCache)
{
    typedef std::map<std::string, std::vector<std::string>> Sets;
    Statement st;
    // Prepared on every call, cached or not, so a database without the table always fails.
    prepareOrThrow(db, "select set_name, value from string_set_items", st);
    if (!(useCache && stringSetCache)) {
        boost::shared_ptr<Sets> sets(new Sets);
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
            (*sets)[sqlite3_column_string(st.stmt, 0)].push_back(sqlite3_column_string(st.stmt, 1));
        if (rc != SQLITE_DONE)
            throw SQLiteError(rc, "");
        stringSetCache = sets;
    }
    Sets::const_iterator found = stringSetCache->find(set);
    return found == stringSetCache->end() ? std::vector<std::string>() : found->second;
}

bool Database::stringIsInSet(const std::string& set, const std::string& value, bool useCache)
{
    std::vector<std::string> values = loadStringSet(set, useCache);
    return std::find(values.begin(), values.end(), value) != values.end();
}

PrivateDatabase::PrivateDatabase(const std::string& path)
{
    this->path = path;
    if (openDatabase(path.c_str(), SQLITE_OPEN_READWRITE, &db) == SQLITE_OK)
        return;  // an existing file keeps whatever schema it has
    NUX_Print(1, 0, "Can't open '%s'.\n", path.c_str());
    if (openDatabase(path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK) {
        NUX_Print(1, 0, "Can't create '%s'.\n", path.c_str());
        openMemoryOrThrow(&db);
    }
    for (const char* sql : kPrivateSchema)
        run_query(sql);
}

PrivateDatabase::~PrivateDatabase() = default;

DecisionMakingDatabase::DecisionMakingDatabase(const std::string& path)
{
    this->path = path;
    if (openDatabase(path.c_str(), SQLITE_OPEN_READWRITE, &db) != SQLITE_OK) {
        NUX_Print(1, 0, "Can't open '%s'.\n", path.c_str());
        openMemoryOrThrow(&db);
        for (const char* sql : kRuleFallbackSchema)
            run_query(sql);
    }
    functionNames = funcs_in_db(db);
}

DecisionMakingDatabase::DecisionMakingDatabase(const char* data, unsigned int size)
{
    // SQLite copies a database into memory only from another connection, so the image is staged in a
    // file of its own, readable by this user alone, removed before the constructor returns or throws.
    TempFile staged(tav::settings::tmpDir(), "", true);
    {
        std::ofstream out(staged._path.c_str(), std::ios::binary | std::ios::out | std::ios::trunc);
        if (!out.good())
            NUX_Print(1, 0, "Could not open file save temporary DB to disk\n");
        if (size)
            out.write(data, size);
        if (!out.good())
            NUX_Print(1, 0, "Could not save temporary DB to disk\n");
    }

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> source(nullptr, &sqlite3_close);
    {
        // Immutable: nothing else writes the staged file, and SQLite then reads an image of a WAL-mode
        // database without creating "-wal" and "-shm" files beside it that would outlive the stage.
        sqlite3* handle = nullptr;
        int rc =
            openDatabase(fileUri(staged._path, "immutable=1").c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &handle);
        source.reset(handle);
        if (rc != SQLITE_OK)
            throw SQLiteError(rc, "Failed to connect to DB '" + staged._path + "'");
    }
    int rc = openDatabase(":memory:", SQLITE_OPEN_READWRITE, &db);
    if (rc != SQLITE_OK)
        throw SQLiteError(rc, "Failed to connect to DB in memory");

    if (sqlite3_backup* backup = sqlite3_backup_init(db, "main", source.get(), "main")) {
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    rc = sqlite3_errcode(db);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw SQLiteError(rc, "Could not copy DB to memory");

    source.reset();
    std::remove(staged._path.c_str());
    functionNames = funcs_in_db(db);
}

DecisionMakingDatabase::~DecisionMakingDatabase() = default;

Function DecisionMakingDatabase::loadFunctionByName(const std::string& name, bool throwIfMissing)
{
    if (!functionCache) {
        typedef std::map<std::string, Function> Rules;
        Statement st;
        prepareOrThrow(db, "select name, bytecode from functions", st);
        boost::shared_ptr<Rules> rules(new Rules);
        int rc;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
            rules->emplace(sqlite3_column_string(st.stmt, 0), Function(sqlite3_column_string(st.stmt, 1)));
        if (rc != SQLITE_DONE)
            throw SQLiteError(rc, "");
        functionCache = rules;
    }
    std::map<std::string, Function>::const_iterator found = functionCache->find(name);
    if (found != functionCache->end())
        return found->second;
    if (throwIfMissing)
        throw FunctionNotFoundError(name);
    return Function::EmptyFunction;
}
