// GoogleDB: the protocol-v2 download. For each due list one request names the chunks held; the
// answer's commands run in their order (wait time, current list, redirects, deletions); each
// redirect's chunk data is fetched whole and then written in one transaction of its own.
//
// The wire formats are read by the pure readers of WireReaders.h; the operations here only act on
// what they read. Chunk data that is malformed or ends early is dropped as a whole redirect, so a
// cut transfer never records a chunk as held with entries missing.
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include "NUXInterface.h"
#include "commons/FileUtils.h"
#include "commons/GoogleSafebrowsingApi/GoogleDBSql.h"
#include "commons/GoogleSafebrowsingApi/WireReaders.h"
#include "commons/HttpQuery.h"
#include "commons/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <utility>

using namespace gdbsql;
using Statement = LocalSqliteDB::Statement;
using StatementDropper = LocalSqliteDB::StatementDropper;

namespace {

// Stores the entries of one chunk as they are read, inside the batch's transaction. An empty body
// still records the chunk number as held: one entry with an empty host key and prefix.
void storeChunk(GoogleDB& db, const std::string& list, const std::string& type, unsigned int num, bool emptyBody,
                gdbwire::ChunkBodyReader& body)
{
    if (emptyBody) {
        db.insertChunk(list, type, static_cast<int>(num), 0, "", "");
        return;
    }
    gdbwire::HostEntry entry;
    while (body.nextEntry(entry))
        db.insertChunk(list, type, static_cast<int>(num), static_cast<int>(entry.addNum), entry.hostkey, entry.prefix);
}

// Most numbers explodeChunks writes out for one ranges text; a larger text is refused rather than
// expanded into memory.
const uint64_t kMaxExplodedChunks = 1u << 20;

const char* tableOf(const std::string& type)
{
    if (type == "a")
        return kAChunks;
    if (type == "s")
        return kSChunks;
    return nullptr;
}

unsigned int now()
{
    return static_cast<unsigned int>(time(nullptr));
}

// The inclusive ranges of a ranges text, in the text's order; a range whose upper end is below its
// lower end names nothing and is left out.
std::vector<std::pair<unsigned int, unsigned int>> parseRanges(const std::string& ranges)
{
    std::vector<std::pair<unsigned int, unsigned int>> out;
    for (const std::string& piece : explode(",", ranges)) {
        std::vector<std::string> parts = explode("-", piece);
        if (parts.size() == 1) {
            unsigned int n = from_string<unsigned int>(parts[0]);
            out.emplace_back(n, n);
        } else if (parts.size() == 2) {
            unsigned int a = from_string<unsigned int>(parts[0]);
            unsigned int b = from_string<unsigned int>(parts[1]);
            if (a <= b)
                out.emplace_back(a, b);
        } else {
            throw std::runtime_error("ERROR: GoogleDB::explodeChunks(): invalid range " + piece);
        }
    }
    return out;
}

// Chunk numbers are stored as the int that insertChunk receives. A range of unsigned numbers that
// crosses INT_MAX is therefore two ranges of stored values.
void appendStoredRanges(std::pair<unsigned int, unsigned int> range, std::vector<std::pair<int, int>>& out)
{
    const unsigned int top = static_cast<unsigned int>(INT_MAX);
    if (range.first <= top && range.second > top) {
        out.emplace_back(static_cast<int>(range.first), INT_MAX);
        out.emplace_back(INT_MIN, static_cast<int>(range.second));
    } else {
        out.emplace_back(static_cast<int>(range.first), static_cast<int>(range.second));
    }
}

// Deletes the list's rows of `table` whose `column` lies in any of the ranges; ranges go into the
// statement as bound integers, a batch of them per statement.
void deleteRanges(LocalSqliteDB& db, const char* table, const char* column, const std::string& list,
                  const std::vector<std::pair<int, int>>& ranges)
{
    const size_t kPerStatement = 200;
    for (size_t start = 0; start < ranges.size(); start += kPerStatement) {
        size_t n = std::min(kPerStatement, ranges.size() - start);
        std::string sql = std::string("DELETE FROM ") + table + " WHERE id_list IN (SELECT l.id FROM " + kLists +
                          " AS l WHERE l.name=?) AND (";
        for (size_t i = 0; i < n; ++i)
            sql += std::string(i ? " OR " : "") + column + " BETWEEN ? AND ?";
        sql += ");";
        Statement& statement = db.prepareQuery(sql);
        statement.bindText(list);
        for (size_t i = 0; i < n; ++i)
            statement.bindInt(ranges[start + i].first).bindInt(ranges[start + i].second);
        db.dropStatement(statement.execute());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The update turn

void GoogleDB::update()
{
    update(isDefaultForceUpdate());
}

void GoogleDB::update(bool force)
{
    update(getDownloadLists(), force);
}

void GoogleDB::update(std::vector<std::string> const& lists, bool force)
{
    if (!isUpdateEnabled())
        return;
    _force = force;
    if (secondsToUpdate() != 0 && !_force)
        return;
    for (const std::string& list : lists) {
        if (!_force && getRemainedWaitTime(list) != 0)
            continue;
        insertList(list);
        insertUpdateInfo(list, 0, 0, 0);

        const std::string adds = getRanges(list, "a");
        const std::string subs = getRanges(list, "s");
        std::string body = list + ";";
        if (!adds.empty())
            body += "a:" + adds;
        if (!adds.empty() && !subs.empty())
            body += ":";
        if (!subs.empty())
            body += "s:" + subs;
        body += "\n";

        parsePrimaryResponse(send_query("POST", makeDownloadURL(), body));
        insertUpdateInfo(list, 0, 0, now());
    }
}

std::string GoogleDB::getRanges(std::string const& list, std::string const& type)
{
    const char* table = tableOf(type);
    if (!table)
        throw std::runtime_error("ERROR: GoogleDB::getRanges(): unknown chunk type parameter");
    Statement& query = _localDb.prepareQuery(std::string("SELECT DISTINCT t.num FROM ") + table + " AS t, " + kLists +
                                             " AS l WHERE l.name=? AND t.id_list=l.id ORDER BY t.num ASC;");
    StatementDropper drop(query);
    query.bindText(list);

    // Chunk numbers are unsigned 32-bit on the wire and stored as the int insertChunk receives, so
    // a number above INT_MAX comes back negative. Read back as the unsigned number it stands for:
    // the query's ascending order puts those at the front, and they belong after all the others.
    std::vector<unsigned int> numbers;
    while (query.next())
        numbers.push_back(static_cast<unsigned int>(query.intColumn()));
    std::rotate(numbers.begin(),
                std::find_if(numbers.begin(), numbers.end(), [](unsigned int n) { return n <= INT_MAX; }),
                numbers.end());

    std::vector<std::string> runs;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j] != UINT_MAX && numbers[j + 1] == numbers[j] + 1)
            ++j;
        runs.push_back(i == j ? to_string<unsigned int>(numbers[i])
                              : to_string<unsigned int>(numbers[i]) + "-" + to_string<unsigned int>(numbers[j]));
        i = j + 1;
    }
    return implode(",", runs);
}

void GoogleDB::parsePrimaryResponse(std::string const& body)
{
    using Kind = gdbwire::DownloadCommand::Kind;
    const gdbwire::DownloadAnswer answer = gdbwire::readDownloadAnswer(body);
    std::string current;
    unsigned int wait = 0;
    int remaining = 0;
    unsigned int stamp = 0;

    for (const gdbwire::DownloadCommand& command : answer.commands) {
        switch (command.kind) {
        case Kind::kWait:
            wait = command.wait;
            break;
        case Kind::kRekey:
            break;  // no MAC is used
        case Kind::kReset:
            clear();
            return;
        case Kind::kList:
            current = command.value;
            remaining = getRemainedWaitTime(current);
            insertList(current);
            stamp = 0;
            break;
        case Kind::kRedirect:
            if (!_force && remaining != 0)
                break;
            if (stamp == 0) {
                stamp = now();
                insertUpdateInfo(current, stamp, wait, 0);
            }
            parseSecondaryResponse(current, send_query("POST", "http://" + command.value, ""));
            break;
        case Kind::kAddDelete:
            deleteChunks(current, "a", command.value);
            break;
        case Kind::kSubDelete:
            deleteChunks(current, "s", command.value);
            break;
        }
    }
    // A wait time that does not read ends the answer there, after the lines before it have run.
    if (answer.error.cause)
        std::rethrow_exception(answer.error.cause);
}

// ---------------------------------------------------------------------------------------------
// Redirect chunk data

void GoogleDB::parseSecondaryResponse(std::string const& list, std::string const& data)
{
    if (list.empty())
        return;
    _chunkWritten = false;
    gdbwire::ChunkReader reader(data);
    try {
        prepareInsertChunk();
        _localDb.beginTransaction();
        gdbwire::ChunkHeader header;
        while (reader.nextChunk(header)) {
            _chunkWritten = false;  // every header line clears it...
            storeChunk(*this, list, header.type, header.num, header.length == 0, reader.body());
            _chunkWritten = !reader.error();  // ...and a chunk stored to its end sets it
        }
        // A header line that fails clears it as well, so bad data anywhere drops the whole redirect;
        // with no chunk at all it was never set. It alone decides.
        if (reader.error())
            _chunkWritten = false;
        if (reader.error().cause)
            std::rethrow_exception(reader.error().cause);  // from_string's error, as callers know it
        if (_chunkWritten)
            _localDb.commitTransaction();
        else
            _localDb.rollbackTransaction();
    } catch (...) {
        // Leave no write transaction open on the connection: it would hold the other connection's
        // writes until this one next prepares a statement.
        if (_localDb.inTransaction()) {
            try {
                _localDb.rollbackTransaction();
            } catch (...) {
            }
        }
        try {
            dropInsertStatements();
        } catch (...) {
        }
        throw;
    }
    dropInsertStatements();
    if (reader.error().kind == gdbwire::ReadError::Kind::kTruncated)
        NUX_Print(1, 0, "ERROR: GoogleDB::parseSecondaryResponse(): chunk data of %s ends early; redirect dropped\n",
                  list.c_str());
}

void GoogleDB::writeChunk(std::string const& list, std::string const& type, unsigned int num, unsigned int hashLen,
                          std::string const& data)
{
    if (list.empty())
        return;
    gdbwire::ChunkBodyReader body(data, type == "s", hashLen);
    storeChunk(*this, list, type, num, data.empty(), body);
    if (body.error())
        throw std::runtime_error("ERROR: GoogleDB::writeChunk(): chunk data ends inside an entry");
    _chunkWritten = true;
}

// ---------------------------------------------------------------------------------------------
// Deletions and ranges

void GoogleDB::deleteChunks(std::string const& list, std::string const& type, std::string const& ranges)
{
    const char* table = tableOf(type);
    if (!table)
        throw std::runtime_error("ERROR: GoogleDB::deleteChunks(): unknown chunk type parameter");
    if (list.empty())
        return;
    // Ranges are deleted as ranges, never expanded: a line may name up to 2^32 numbers.
    std::vector<std::pair<int, int>> stored;
    for (const auto& range : parseRanges(ranges))
        appendStoredRanges(range, stored);
    if (stored.empty())
        return;
    deleteRanges(_localDb, table, "num", list, stored);
    if (type == "a")
        deleteRanges(_localDb, kFullHashes, "add_num", list, stored);
}

std::vector<std::string> GoogleDB::explodeChunks(std::string const& ranges)
{
    std::vector<std::pair<unsigned int, unsigned int>> parsed = parseRanges(ranges);
    uint64_t total = 0;
    for (const auto& range : parsed)
        total += static_cast<uint64_t>(range.second) - range.first + 1;
    if (total > kMaxExplodedChunks)
        throw std::runtime_error("ERROR: GoogleDB::explodeChunks(): too many chunk numbers in " + ranges);
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<size_t>(total));
    for (const auto& range : parsed)
        for (uint64_t n = range.first; n <= range.second; ++n)  // 64-bit: ends at 4294967295 too
            numbers.push_back(to_string<unsigned int>(static_cast<unsigned int>(n)));
    return numbers;
}

void GoogleDB::load(std::string const& list, std::string const& path)
{
    std::string contents;
    if (!file_to_string(contents, path))
        throw std::runtime_error("ERROR: GoogleDB::load(): can't read file " + path);
    insertList(list);
    parseSecondaryResponse(list, contents);
}
