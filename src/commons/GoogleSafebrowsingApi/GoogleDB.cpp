// GoogleDB: construction, schema and reset, record writers, settings, update timing, endpoints and
// the list request.
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include "commons/GoogleSafebrowsingApi/GoogleDBSql.h"
#include "commons/HttpQuery.h"
#include "commons/Settings.h"
#include "commons/StringUtils.h"

#include <ctime>
#include <stdexcept>

using namespace gdbsql;
using Statement = LocalSqliteDB::Statement;
using StatementDropper = LocalSqliteDB::StatementDropper;

const char* const GoogleDB::kMalwareList = "goog-malware-shavar";
const char* const GoogleDB::kPhishList = "googpub-phish-shavar";

namespace {

struct TableDefinition {
    const char* name;
    const char* columns;
};

const TableDefinition kTables[] = {
    {kLists, "id INTEGER PRIMARY KEY, name TEXT NOT NULL"},
    {kUrls, "id INTEGER PRIMARY KEY, hostkey TEXT NOT NULL, prefix TEXT NOT NULL"},
    {kAChunks, "num INTEGER NOT NULL, id_url INTEGER NOT NULL, id_list INTEGER NOT NULL"},
    {kSChunks, "num INTEGER NOT NULL, add_num INTEGER NOT NULL, id_url INTEGER NOT NULL, id_list INTEGER NOT NULL"},
    {kFullHashes, "add_num INTEGER NOT NULL, prefix TEXT NOT NULL, id_list INTEGER NOT NULL"},
    {kUpdates,
     "last INTEGER NOT NULL DEFAULT 0, wait INTEGER NOT NULL DEFAULT 0, done INTEGER NOT NULL DEFAULT 0, "
     "id_list INTEGER NOT NULL"},
    {kConfig, "name TEXT NOT NULL, value TEXT NOT NULL"},
};

const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS lists_name_uidx ON lists (name)",
    "CREATE UNIQUE INDEX IF NOT EXISTS urls_hostkey_prefix_uidx ON urls (hostkey, prefix)",
    "CREATE INDEX IF NOT EXISTS a_chunks_id_url_idx ON a_chunks (id_url)",
    "CREATE INDEX IF NOT EXISTS s_chunks_id_url_idx ON s_chunks (id_url)",
    "CREATE UNIQUE INDEX IF NOT EXISTS full_hashes_add_num_uidx ON full_hashes (add_num)",
    "CREATE UNIQUE INDEX IF NOT EXISTS updates_id_list_uidx ON updates (id_list)",
    "CREATE UNIQUE INDEX IF NOT EXISTS config_name_uidx ON config (name)",
};

const char* const kIndexNames[] = {
    "lists_name_uidx",          "urls_hostkey_prefix_uidx", "a_chunks_id_url_idx", "s_chunks_id_url_idx",
    "full_hashes_add_num_uidx", "updates_id_list_uidx",     "config_name_uidx",
};

// Runs a statement without parameters once.
void runOnce(LocalSqliteDB& db, const std::string& sql)
{
    Statement& statement = db.prepareQuery(sql);
    db.dropStatement(statement.execute());
}

std::string endpoint(const char* scheme, const std::string& host, const char* pathTemplate)
{
    return std::string(scheme) + "://" + host + format(pathTemplate, tav::settings::apiKey().c_str());
}

}  // namespace

GoogleDB::GoogleDB(LocalSqliteDB& db, bool create)
    : _localDb(db),
      _insertUrlStatement(nullptr),
      _insertAChunkStatement(nullptr),
      _insertSChunkStatement(nullptr),
      _force(false),
      _chunkWritten(true),
      _prefixFileLoaded(2, false),
      _prefixFileData(2)
{
    if (create)
        createTables();
}

GoogleDB::GoogleDB(LocalSqliteDB& db) : GoogleDB(db, true) {}

GoogleDB::~GoogleDB() = default;

void GoogleDB::createTables()
{
    std::vector<std::string> texts;
    for (const TableDefinition& table : kTables)
        texts.push_back(std::string("CREATE TABLE IF NOT EXISTS ") + table.name + "(" + table.columns + ");");
    for (const std::string& text : texts)
        runOnce(_localDb, text);
    for (const char* index : kIndexes)
        runOnce(_localDb, index);
}

void GoogleDB::clear()
{
    for (const char* index : kIndexNames)
        runOnce(_localDb, std::string("DROP INDEX IF EXISTS ") + index);
    for (const TableDefinition& table : kTables)
        runOnce(_localDb, std::string("DROP TABLE IF EXISTS ") + table.name + ";");
    createTables();
}

void GoogleDB::insertList(const std::string& name)
{
    if (name.empty())
        return;
    {
        Statement& count =
            _localDb.prepareQuery(std::string("SELECT COUNT(l.id) AS count FROM ") + kLists + " AS l WHERE l.name=?;");
        StatementDropper drop(count);
        count.bindText(name);
        if (count.next() && count.intColumn() > 0)
            return;
    }
    // The other connection may have added the name meanwhile: the unique index keeps one row.
    Statement& insert = _localDb.prepareQuery(std::string("INSERT OR IGNORE INTO ") + kLists + " (name) VALUES (?);");
    _localDb.dropStatement(insert.bindText(name).execute());
}

void GoogleDB::prepareInsertChunk()
{
    _insertUrlStatement =
        &_localDb.prepareQuery(format("INSERT OR IGNORE INTO %s (hostkey, prefix) VALUES (?, ?);", kUrls));
    _insertAChunkStatement = &_localDb.prepareQuery(
        format("INSERT OR IGNORE INTO %s (num, id_url, id_list) VALUES (?, (SELECT u.id FROM %s AS u WHERE "
               "u.hostkey=? AND u.prefix=? LIMIT 1), (SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1));",
               kAChunks, kUrls, kLists));
    _insertSChunkStatement = &_localDb.prepareQuery(
        format("INSERT OR IGNORE INTO %s (num, add_num, id_url, id_list) VALUES (?, ?, (SELECT u.id FROM %s AS u "
               "WHERE u.hostkey=? AND u.prefix=? LIMIT 1), (SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1));",
               kSChunks, kUrls, kLists));
}

void GoogleDB::dropInsertStatements()
{
    Statement* statements[] = {_insertUrlStatement, _insertAChunkStatement, _insertSChunkStatement};
    _insertUrlStatement = _insertAChunkStatement = _insertSChunkStatement = nullptr;
    for (Statement* statement : statements)
        if (statement)
            _localDb.dropStatement(*statement);
}

void GoogleDB::insertChunk(const std::string& list, const std::string& type, int num, int addNum,
                           const std::string& hostkey, const std::string& prefix)
{
    bool sub = type == "s";
    if (!sub && type != "a")
        throw std::runtime_error("ERROR: GoogleDB::insertChunk(): unknown chunk type parameter");
    if (list.empty())
        return;
    if (!_insertUrlStatement || !_insertAChunkStatement || !_insertSChunkStatement)
        throw std::logic_error("ERROR: GoogleDB::insertChunk(): no chunk batch is open");

    _insertUrlStatement->prepare().bindText(hostkey).bindText(prefix).execute();
    Statement& chunk = sub ? *_insertSChunkStatement : *_insertAChunkStatement;
    chunk.prepare().bindInt(num);
    if (sub)
        chunk.bindInt(addNum);
    // A list name that is not in `lists` gives no id_list: OR IGNORE skips the row quietly.
    chunk.bindText(hostkey).bindText(prefix).bindText(list).execute();
}

void GoogleDB::insertFullHash(const std::string& list, unsigned int addNum, const std::string& hash)
{
    Statement& insert = _localDb.prepareQuery(
        format("INSERT OR IGNORE INTO %s (add_num, prefix, id_list) VALUES (?, ?, (SELECT l.id FROM %s AS l WHERE "
               "l.name=? LIMIT 1));",
               kFullHashes, kLists));
    _localDb.dropStatement(insert.bindInt(static_cast<int>(addNum)).bindText(hash).bindText(list).execute());
}

void GoogleDB::insertUpdateInfo(const std::string& list, unsigned int last, unsigned int wait, unsigned int done)
{
    const char* tmpl;
    if (last == 0 && wait == 0 && done == 0)
        tmpl = "INSERT OR REPLACE INTO %s (id_list) VALUES ((SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1));";
    else if (last == 0 && wait == 0)
        tmpl = "UPDATE OR IGNORE %s SET done=? WHERE id_list IN (SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1);";
    else if (last == 0)
        tmpl = "UPDATE OR IGNORE %s SET wait=? WHERE id_list IN (SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1);";
    else if (wait == 0)
        tmpl = "UPDATE OR IGNORE %s SET last=? WHERE id_list IN (SELECT l.id FROM %s AS l WHERE l.name=? LIMIT 1);";
    else
        tmpl =
            "UPDATE OR IGNORE %s SET last=?, wait=? WHERE id_list IN (SELECT l.id FROM %s AS l WHERE l.name=? "
            "LIMIT 1);";
    Statement& statement = _localDb.prepareQuery(format(tmpl, kUpdates, kLists));
    if (last == 0 && wait == 0 && done != 0)
        statement.bindInt(static_cast<int>(done));
    if (last != 0)
        statement.bindInt(static_cast<int>(last));
    if (wait != 0)
        statement.bindInt(static_cast<int>(wait));
    _localDb.dropStatement(statement.bindText(list).execute());
}

std::string GoogleDB::getConfig(const std::string& name)
{
    Statement& query = _localDb.prepareQuery(format("SELECT DISTINCT c.value FROM %s AS c WHERE c.name=?;", kConfig));
    StatementDropper drop(query);
    query.bindText(name);
    return query.next() ? query.textColumn() : std::string();
}

bool GoogleDB::isUpdateEnabled()
{
    std::string value = getConfig("update_enabled");
    return value.empty() || from_string<int>(value) != 0;
}

bool GoogleDB::isDefaultForceUpdate()
{
    std::string value = getConfig("force_update");
    return !value.empty() && from_string<int>(value) != 0;
}

std::vector<std::string> GoogleDB::getLists()
{
    Statement& query = _localDb.prepareQuery(format("SELECT DISTINCT l.name FROM %s AS l;", kLists));
    StatementDropper drop(query);
    std::vector<std::string> names;
    while (query.next())
        names.push_back(query.textColumn());
    return names;
}

int GoogleDB::getUpdateTime(const std::string& list)
{
    Statement& query = _localDb.prepareQuery(format(
        "SELECT u.last+u.wait FROM %s AS u, %s AS l WHERE u.id_list=l.id AND l.name=? LIMIT 1;", kUpdates, kLists));
    StatementDropper drop(query);
    query.bindText(list);
    return query.next() ? query.intColumn() : 0;
}

int GoogleDB::getRemainedWaitTime(const std::string& list)
{
    long long remaining = static_cast<long long>(getUpdateTime(list)) - static_cast<long long>(time(nullptr));
    return remaining > 0 ? static_cast<int>(remaining) : 0;
}

unsigned int GoogleDB::secondsToUpdate()
{
    std::vector<std::string> lists = getLists();
    if (lists.empty())
        return 0;
    int smallest = getRemainedWaitTime(lists[0]);
    for (size_t i = 1; i < lists.size() && smallest > 0; ++i) {
        int remaining = getRemainedWaitTime(lists[i]);
        if (remaining < smallest)
            smallest = remaining;
    }
    return static_cast<unsigned int>(smallest);
}

std::vector<std::string> GoogleDB::getDownloadLists() const
{
    return explode(", ", std::string(kMalwareList) + ", " + kPhishList);
}

std::string GoogleDB::makeLookupURL()
{
    return endpoint("https", tav::settings::sbLookupHost(),
                    "/safebrowsing/api/lookup?client=api&apikey=%s&appver=1.5.2&pver=3.0");
}

std::string GoogleDB::makeGetlistURL() const
{
    return endpoint("http", tav::settings::sbHost(), "/safebrowsing/list?client=api&apikey=%s&appver=1.5.2&pver=2.2");
}

std::string GoogleDB::makeGethashURL() const
{
    return endpoint("http", tav::settings::sbHost(),
                    "/safebrowsing/gethash?client=api&apikey=%s&appver=1.5.2&pver=2.2");
}

std::string GoogleDB::makeDownloadURL() const
{
    return endpoint("http", tav::settings::sbHost(),
                    "/safebrowsing/downloads?client=api&apikey=%s&appver=1.0&pver=2.2");
}

std::vector<std::string> GoogleDB::getList() const
{
    int status = 0;
    std::string body = send_query("POST", makeGetlistURL(), "", status);
    if (status != 200)
        throw std::runtime_error("ERROR: GoogleDB::getList(): can't download list");
    return explode("\n", body);
}
