/*
 * Builds and reads rule database files through short-lived SQLite connections, and compiles Lua
 * source in a throwaway interpreter state. Each database helper opens its own connection and
 * closes it on return, so no handle is shared between calls. Failures are raised as
 * std::runtime_error with a "fixture: " prefix.
 */
#include "support/RuleDatabase.h"

#include <dirent.h>
#include <lua.hpp>
#include <sqlite3.h>
#include <stdexcept>

namespace tavtest {

namespace {

struct Connection {
    explicit Connection(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("fixture: can't open " + path);
    }
    ~Connection() { sqlite3_close(db); }
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string text = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error("fixture: " + text + " in " + sql);
        }
    }
    void insertPairs(const char* sql, const Pairs& pairs)
    {
        for (const auto& p : pairs) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db));
            // Binding as a blob with an explicit length keeps zero bytes, which Lua chunks
            // contain. Where a column needs text, the SQL casts the parameter.
            sqlite3_bind_blob(st, 1, p.first.data(), static_cast<int>(p.first.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, p.second.data(), static_cast<int>(p.second.size()), SQLITE_TRANSIENT);
            int rc = sqlite3_step(st);
            // Finalized before the result is checked, so the statement is released on the throwing
            // path too.
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(db));
        }
    }
    sqlite3* db = nullptr;
};

// Called by lua_dump once per piece of the chunk; returning 0 tells it to go on.
int appendChunk(lua_State*, const void* p, size_t sz, void* out)
{
    static_cast<std::string*>(out)->append(static_cast<const char*>(p), sz);
    return 0;
}

}  // namespace

void makeRuleDatabase(const std::string& path, const Pairs& rules, const Pairs& setItems)
{
    Connection c(path);
    c.exec(
        "CREATE TABLE functions (name text not null primary key, bytecode text not null);"
        "CREATE TABLE settings (name text not null primary key, value text not null);"
        "INSERT INTO settings VALUES('version', '1');"
        "CREATE TABLE string_set_items (set_name text not null, value text not null,"
        " primary key (set_name, value));");
    // The name is cast because SQLite never treats a blob as equal to text, so a lookup by name
    // would miss it. The chunk stays a blob: text affinity does not convert blobs.
    c.insertPairs("INSERT INTO functions (name, bytecode) VALUES (CAST(? AS TEXT), ?)", rules);
    c.insertPairs("INSERT INTO string_set_items (set_name, value) VALUES (CAST(? AS TEXT), CAST(? AS TEXT))", setItems);
}

void sqlExec(const std::string& path, const std::string& sql)
{
    Connection(path).exec(sql);
}

std::vector<std::string> sqlColumn(const std::string& path, const std::string& sql)
{
    Connection c(path);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("fixture: ") + sqlite3_errmsg(c.db));
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // NULL becomes an empty string; the explicit byte count keeps zeros inside a value.
        out.emplace_back(text ? std::string(text, sqlite3_column_bytes(st, 0)) : std::string());
    }
    sqlite3_finalize(st);
    return out;
}

std::string precompileLua(const std::string& source)
{
    lua_State* L = luaL_newstate();
    if (luaL_loadbuffer(L, source.data(), source.size(), "source") != 0) {
        // The message belongs to the Lua state, so it is copied before lua_close.
        std::string err = lua_tostring(L, -1);
        lua_close(L);
        throw std::runtime_error("fixture: " + err);
    }
    std::string chunk;
    lua_dump(L, appendChunk, &chunk);
    lua_close(L);
    return chunk;
}

std::vector<std::string> listDirectory(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        throw std::runtime_error("fixture: can't list " + path);
    // Names come in the order readdir gives them, which is not sorted.
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace tavtest
