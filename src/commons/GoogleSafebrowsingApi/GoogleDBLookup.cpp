// GoogleDB: host-key lookup, prefix matching, full-hash confirmation and the Lookup API check.
#include "GoogleSafebrowsingApi/GoogleDB.h"

#include "GoogleSafebrowsingApi/GoogleDBSql.h"

using namespace gdbsql;
using Statement = LocalSqliteDB::Statement;
using StatementDropper = LocalSqliteDB::StatementDropper;

std::vector<GoogleDB::ChunkEntry> GoogleDB::getFullHashes(std::string const& list, unsigned int addNum)
{
    Statement& query = _localDb.prepareQuery(
        format("SELECT h.add_num, h.prefix, l.name FROM %s AS h, %s AS l WHERE h.add_num=? AND h.id_list=l.id AND "
               "l.name=?;",
               kFullHashes, kLists));
    StatementDropper drop(query);
    query.bindInt(static_cast<int>(addNum)).bindText(list);
    std::vector<ChunkEntry> records;
    while (query.next()) {
        ChunkEntry record;
        record.num = query.intColumn();
        record.prefix = query.textColumn();
        record.list = query.textColumn();
        records.push_back(record);
    }
    return records;
}
