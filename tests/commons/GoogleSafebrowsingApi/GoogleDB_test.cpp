/*
 * Exercises GoogleDB against real SQLite files and, for the list download, against a local HTTP
 * server. The fixture tests act through gdb and then read the tables back with raw SQL on the same
 * connection, so stored rows are checked as well as returned values. Chunk entries need a fixed
 * order of calls: insert the list, prepare the batch, open the transaction, insert the entries,
 * commit. The last two tests set environment variables first and build a database of their own,
 * because hosts and key come from the environment.
 */
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "support/HttpServer.h"
#include "support/ListDatabase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

using Statement = LocalSqliteDB::Statement;
using tavtest::errorOf;

namespace {

// The test bodies become subclasses of this fixture, so protected inheritance is enough for them
// to use gdb, conn, rows() and exec(). A new fixture object is made for each test, and the tests
// count on starting with empty tables.
class GoogleDBTest : public ::testing::Test, protected tavtest::ListDatabase {};

const char* const kMalware = "goog-malware-shavar";
const char* const kPhish = "googpub-phish-shavar";

}  // namespace

TEST_F(GoogleDBTest, SchemaHasSevenTablesAndSevenIndexes)
{
    // The order matters, because the query sorts by rowid, which follows creation. SQLite stores
    // the text of a statement nearly as written, so even changed spacing inside a column list
    // fails the comparison.
    const std::vector<std::string> expected = {
        "table|lists|CREATE TABLE lists(id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
        "table|urls|CREATE TABLE urls(id INTEGER PRIMARY KEY, hostkey TEXT NOT NULL, prefix TEXT NOT NULL)",
        "table|a_chunks|CREATE TABLE a_chunks(num INTEGER NOT NULL, id_url INTEGER NOT NULL, id_list INTEGER NOT NULL)",
        "table|s_chunks|CREATE TABLE s_chunks(num INTEGER NOT NULL, add_num INTEGER NOT NULL, id_url INTEGER NOT "
        "NULL, id_list INTEGER NOT NULL)",
        "table|full_hashes|CREATE TABLE full_hashes(add_num INTEGER NOT NULL, prefix TEXT NOT NULL, id_list INTEGER "
        "NOT NULL)",
        "table|updates|CREATE TABLE updates(last INTEGER NOT NULL DEFAULT 0, wait INTEGER NOT NULL DEFAULT 0, done "
        "INTEGER NOT NULL DEFAULT 0, id_list INTEGER NOT NULL)",
        "table|config|CREATE TABLE config(name TEXT NOT NULL, value TEXT NOT NULL)",
        "index|lists_name_uidx|CREATE UNIQUE INDEX lists_name_uidx ON lists (name)",
        "index|urls_hostkey_prefix_uidx|CREATE UNIQUE INDEX urls_hostkey_prefix_uidx ON urls (hostkey, prefix)",
        "index|a_chunks_id_url_idx|CREATE INDEX a_chunks_id_url_idx ON a_chunks (id_url)",
        "index|s_chunks_id_url_idx|CREATE INDEX s_chunks_id_url_idx ON s_chunks (id_url)",
        "index|full_hashes_add_num_uidx|CREATE UNIQUE INDEX full_hashes_add_num_uidx ON full_hashes (add_num)",
        "index|updates_id_list_uidx|CREATE UNIQUE INDEX updates_id_list_uidx ON updates (id_list)",
        "index|config_name_uidx|CREATE UNIQUE INDEX config_name_uidx ON config (name)",
    };
    const std::string schema = "SELECT type || '|' || name || '|' || sql FROM sqlite_master ORDER BY rowid;";
    EXPECT_EQ(rows(schema), expected);

    // Again on a database that has it: nothing changes, rows stay.
    gdb.insertList(kMalware);
    GoogleDB second(conn);
    EXPECT_NO_THROW(second.createTables());
    EXPECT_EQ(rows(schema), expected);
    EXPECT_EQ(gdb.getLists(), std::vector<std::string>{kMalware});

    // The flag form creates nothing.
    tavtest::TempDir other;
    LocalSqliteDB bare(other.file("bare.db"));
    GoogleDB none(bare, false);
    Statement& s = bare.prepareQuery("SELECT COUNT(*) FROM sqlite_master;");
    // Declared after bare, so it is destroyed before the connection that the statement belongs to.
    LocalSqliteDB::StatementDropper drop(s);
    s.next();
    EXPECT_EQ(s.intColumn(), 0);
}

TEST_F(GoogleDBTest, ClearEmptiesEverythingIncludingSettings)
{
    gdb.insertList(kMalware);
    // The all-zero call creates the updates row; the next call then fills in its last and wait.
    gdb.insertUpdateInfo(kMalware, 0, 0, 0);
    gdb.insertUpdateInfo(kMalware, static_cast<unsigned>(time(nullptr)), 600, 0);
    exec("INSERT INTO config (name, value) VALUES ('update_enabled', '0'), ('force_update', '1');");
    gdb.insertFullHash(kMalware, 3, std::string(32, 'h'));
    // These two checks make sure the settings and the timing took effect. Otherwise the defaults
    // expected after clear() would prove nothing.
    ASSERT_FALSE(gdb.isUpdateEnabled());
    ASSERT_GT(gdb.secondsToUpdate(), 0u);

    gdb.clear();
    EXPECT_TRUE(gdb.getLists().empty());
    // With no lists left there is nothing to wait for, so the answer is 0 and not the rest of the
    // 600 seconds.
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);
    EXPECT_EQ(gdb.getConfig("update_enabled"), "");
    EXPECT_TRUE(gdb.isUpdateEnabled());
    EXPECT_FALSE(gdb.isDefaultForceUpdate());
    EXPECT_TRUE(gdb.getFullHashes(kMalware, 3).empty());
    // Seven tables and seven indexes: the schema is still there after clear(), only the rows are
    // gone.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master;"), std::vector<std::string>{"14"});
}

TEST_F(GoogleDBTest, InsertListIgnoresEmptyAndDuplicateNames)
{
    gdb.insertList("");
    gdb.insertList(kPhish);
    // lists_name_uidx would reject a plain second INSERT, so insertList() has to absorb the
    // duplicate without throwing.
    gdb.insertList(kPhish);
    EXPECT_EQ(rows("SELECT name FROM lists;"), std::vector<std::string>{kPhish});
}

TEST_F(GoogleDBTest, InsertChunkTypeAndBatchRules)
{
    // The list name is empty here too, yet the error is raised, so the type is checked before the
    // empty list returns early.
    EXPECT_EQ(errorOf([&] { gdb.insertChunk("", "x", 1, 0, "abcd", "efgh"); }),
              "ERROR: GoogleDB::insertChunk(): unknown chunk type parameter");
    EXPECT_NO_THROW(gdb.insertChunk("", "a", 1, 0, "abcd", "efgh"));  // empty list: nothing written

    gdb.insertList(kMalware);
    // Before any batch the statements do not exist: refused, nothing touched.
    try {
        // Caught by hand so that the exception type is pinned together with its text.
        gdb.insertChunk(kMalware, "a", 1, 0, "abcd", "efgh");
        FAIL() << "wrote outside a batch";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ERROR: GoogleDB::insertChunk(): no chunk batch is open");
    }
    // Prepared but outside a transaction.
    gdb.prepareInsertChunk();
    // Now the statements exist, and the refusal comes from the statement layer, which wants a
    // transaction around batch writes.
    EXPECT_EQ(errorOf([&] { gdb.insertChunk(kMalware, "a", 1, 0, "abcd", "efgh"); }),
              "ERROR: LocalSqliteDB::Statement::prepare(): not in transaction");
    // Even an entry for an unknown list adds a urls row once a batch is open, so zero rows here
    // shows that the refused calls stopped before any write.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM urls;"), std::vector<std::string>{"0"});
}

TEST_F(GoogleDBTest, ChunkEntriesShareUrlRowsAndKeepEveryByte)
{
    gdb.insertList(kMalware);
    gdb.insertList(kPhish);
    // The explicit length is needed: key starts with a zero byte, and without the length the
    // string would be empty. The values also cover zeros in the middle and at the end, and bytes
    // above 0x7f.
    const std::string key("\x00\x01\xff\x00", 4);
    const std::string prefix("\x7f\x00\x80\x00", 4);
    gdb.prepareInsertChunk();
    conn.beginTransaction();
    gdb.insertChunk(kMalware, "a", 1, 0, key, prefix);
    gdb.insertChunk(kPhish, "a", 2, 0, key, prefix);
    gdb.insertChunk(kPhish, "a", 2, 0, key, prefix);  // the same entry twice: two rows
    gdb.insertChunk(kMalware, "s", 5, 1, key, prefix);
    gdb.insertChunk("no-such-list", "a", 9, 0, "kkkk", "pppp");  // urls row only
    conn.commitTransaction();

    // Five entries but two distinct hostkey and prefix pairs: the first four share one row, the
    // unknown list's entry makes the other.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM urls;"), std::vector<std::string>{"2"});
    EXPECT_EQ(rows("SELECT a.num || ':' || l.name FROM a_chunks a JOIN lists l ON a.id_list=l.id ORDER BY a.rowid;"),
              (std::vector<std::string>{"1:goog-malware-shavar", "2:googpub-phish-shavar", "2:googpub-phish-shavar"}));
    // An "s" entry keeps two numbers, its own (5) and that of the add chunk it refers to (1).
    EXPECT_EQ(rows("SELECT num || ',' || add_num FROM s_chunks;"), std::vector<std::string>{"5,1"});

    // Bytes come back whole and compare byte for byte.
    Statement& s = conn.prepareQuery("SELECT hostkey, prefix FROM urls WHERE hostkey=? AND prefix=?;");
    LocalSqliteDB::StatementDropper drop(s);
    // If writing and binding both cut the text at a zero byte, this match could still succeed, so
    // the columns are compared in full below.
    s.bindText(key).bindText(prefix);
    ASSERT_TRUE(s.next());
    // Each textColumn() call moves on to the next column, so these two reads must stay in the
    // order of the SELECT.
    EXPECT_EQ(s.textColumn(), key);
    EXPECT_EQ(s.textColumn(), prefix);
}

TEST_F(GoogleDBTest, FullHashesKeepTheFirstRowPerAddChunk)
{
    gdb.insertList(kMalware);
    gdb.insertList(kPhish);
    const std::string first(32, '\x01'), second(32, '\x02');
    gdb.insertFullHash(kMalware, 7, first);
    gdb.insertFullHash(kPhish, 7, second);  // same add chunk, other list: not stored
    gdb.insertFullHash(kMalware, 7, second);  // second hash, same chunk: not stored
    gdb.insertFullHash("no-such-list", 8, second);
    // The unique index covers add_num alone, not the list, so number 7 is taken for both lists
    // after the first insert. The unknown list leaves no row for 8.
    EXPECT_EQ(rows("SELECT add_num FROM full_hashes;"), std::vector<std::string>{"7"});
    std::vector<GoogleDB::ChunkEntry> cached = gdb.getFullHashes(kMalware, 7);
    ASSERT_EQ(cached.size(), 1u);
    // For a cached full hash the entry's prefix field carries all 32 bytes.
    EXPECT_EQ(cached[0].prefix, first);
    EXPECT_EQ(cached[0].list, kMalware);
    EXPECT_EQ(cached[0].num, 7);
    EXPECT_TRUE(gdb.getFullHashes(kPhish, 7).empty());
}

TEST_F(GoogleDBTest, InsertUpdateInfoCases)
{
    gdb.insertList(kMalware);
    const std::string row = "SELECT last || ',' || wait || ',' || done FROM updates;";
    // The cases run in order on one row, so each starts from what the one before left: from
    // "100,0,0" the input 0,0,5 gives "100,0,5". A nonzero done counts only when last and wait are
    // both zero. Reordering the cases changes the expected texts.
    struct Case {
        unsigned last, wait, done;
        const char* after;
    } cases[] = {
        {0, 0, 0, "0,0,0"},  // creates the row
        {100, 0, 5, "100,0,0"},  // last only, done ignored
        {0, 0, 5, "100,0,5"},  // done only
        {0, 600, 9, "100,600,5"},  // wait only
        {200, 300, 9, "200,300,5"}, {0, 0, 0, "0,0,0"},  // replaced by a fresh row
    };
    for (const Case& c : cases) {
        gdb.insertUpdateInfo(kMalware, c.last, c.wait, c.done);
        // Comparing with a one-element vector also shows that a reset replaces the row and does
        // not add a second one.
        EXPECT_EQ(rows(row), std::vector<std::string>{c.after}) << c.last << "," << c.wait << "," << c.done;
    }
    // An unknown list: the reset aborts on the NOT NULL column, the others change nothing.
    EXPECT_EQ(errorOf([&] { gdb.insertUpdateInfo("nope", 0, 0, 0); }),
              "ERROR: LocalSqliteDB::Statement::finalize(): can't finalize statement: NOT NULL constraint failed: "
              "updates.id_list");
    EXPECT_NO_THROW(gdb.insertUpdateInfo("nope", 1, 2, 3));
    // The known list's row is untouched by the aborted reset and by the call that matched nothing.
    EXPECT_EQ(rows(row), std::vector<std::string>{"0,0,0"});
}

TEST_F(GoogleDBTest, UpdateTiming)
{
    const unsigned now = static_cast<unsigned>(time(nullptr));
    gdb.insertList(kMalware);
    EXPECT_EQ(gdb.getUpdateTime(kMalware), 0);  // no row
    EXPECT_EQ(gdb.getRemainedWaitTime(kMalware), 0);
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);  // a list without a row counts as due

    gdb.insertUpdateInfo(kMalware, 0, 0, 0);
    gdb.insertUpdateInfo(kMalware, now - 100, 30, 0);  // due 70 seconds ago
    // The update time is last plus wait: now - 100 + 30 = now - 70.
    EXPECT_EQ(gdb.getUpdateTime(kMalware), static_cast<int>(now - 70));
    EXPECT_EQ(gdb.getRemainedWaitTime(kMalware), 0);  // not negative

    gdb.insertUpdateInfo(kMalware, now, 30, 0);
    gdb.insertList(kPhish);
    gdb.insertUpdateInfo(kPhish, 0, 0, 0);
    gdb.insertUpdateInfo(kPhish, now, 10, 0);
    // The list due soonest decides, so of 30 and 10 seconds the answer is 10. The lower bound of 9
    // allows for the clock moving on by a second since now was read.
    EXPECT_GE(gdb.secondsToUpdate(), 9u);
    EXPECT_LE(gdb.secondsToUpdate(), 10u);

    gdb.insertList("third-list");  // no updates row: due now
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);
}

TEST_F(GoogleDBTest, SettingsReadings)
{
    // One value is stored under both settings. A missing or empty value gives the defaults,
    // enabled and not forced. Otherwise the leading number counts, and anything but 0 is true:
    // "7x" reads as 7, while "abc" has no number and throws.
    struct Case {
        const char* value;  // nullptr: no row
        int enabled;  // -1: from_string error
        int forced;
    } cases[] = {
        {nullptr, 1, 0}, {"", 1, 0}, {"0", 0, 0}, {"1", 1, 1}, {"2", 1, 1}, {"-1", 1, 1}, {"7x", 1, 1}, {"abc", -1, -1},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM config;");
        if (c.value) {
            // ?1 appears twice, so a single bind fills both rows.
            Statement& s = conn.prepareQuery(
                "INSERT INTO config (name, value) VALUES ('update_enabled', ?1), "
                "('force_update', ?1);");
            conn.dropStatement(s.bindText(1, c.value).execute());
        }
        const std::string label = c.value ? c.value : "(absent)";
        if (c.enabled < 0) {
            EXPECT_EQ(errorOf([&] { gdb.isUpdateEnabled(); }), "ERROR: from_string(): can't interpret the string");
            EXPECT_THROW(gdb.isDefaultForceUpdate(), std::logic_error);
            continue;
        }
        EXPECT_EQ(gdb.isUpdateEnabled(), c.enabled == 1) << label;
        EXPECT_EQ(gdb.isDefaultForceUpdate(), c.forced == 1) << label;
    }
}

TEST(GoogleDBEndpoints, BuiltFromTheSettings)
{
    tavtest::ScopedEnv host("TAV_SB_HOST", "127.0.0.1:8080");
    tavtest::ScopedEnv lookup("TAV_SB_LOOKUP_HOST", "127.0.0.1:8443");
    tavtest::ScopedEnv key("TAV_API_KEY", "AIzaTestKey-_0123456789abcdefghijklmno");
    tavtest::TempDir dir;
    LocalSqliteDB conn(dir.file("gdb.db"));
    GoogleDB gdb(conn);
    // Called without an object: this URL needs no database. It also differs from the others in
    // using https, its own host variable and pver=3.0.
    EXPECT_EQ(GoogleDB::makeLookupURL(),
              "https://127.0.0.1:8443/safebrowsing/api/lookup?client=api&apikey="
              "AIzaTestKey-_0123456789abcdefghijklmno&appver=1.5.2&pver=3.0");
    EXPECT_EQ(gdb.makeGetlistURL(),
              "http://127.0.0.1:8080/safebrowsing/list?client=api&apikey="
              "AIzaTestKey-_0123456789abcdefghijklmno&appver=1.5.2&pver=2.2");
    EXPECT_EQ(gdb.makeGethashURL(),
              "http://127.0.0.1:8080/safebrowsing/gethash?client=api&apikey="
              "AIzaTestKey-_0123456789abcdefghijklmno&appver=1.5.2&pver=2.2");
    // The appver here is 1.0, where the other three URLs send 1.5.2.
    EXPECT_EQ(gdb.makeDownloadURL(),
              "http://127.0.0.1:8080/safebrowsing/downloads?client=api&apikey="
              "AIzaTestKey-_0123456789abcdefghijklmno&appver=1.0&pver=2.2");
    // The test inserts no list, so these names do not depend on rows in the lists table.
    EXPECT_EQ(gdb.getDownloadLists(), (std::vector<std::string>{kMalware, kPhish}));
}

TEST(GoogleDBGetList, AgainstTheLocalService)
{
    // The blank line in the middle must be skipped, not returned as an empty name.
    std::string answer = "goog-malware-shavar\n\ngoogpub-phish-shavar\n";
    // answer is captured by reference, so assigning to it later changes what the running server
    // replies.
    tavtest::HttpServer server([&](const tavtest::HttpRequest&) {
        tavtest::HttpResponse response;
        response.body = answer;
        return response;
    });
    tavtest::ScopedEnv host("TAV_SB_HOST", server.hostPort());
    tavtest::ScopedEnv key("TAV_API_KEY", "k");
    tavtest::TempDir dir;
    LocalSqliteDB conn(dir.file("gdb.db"));
    GoogleDB gdb(conn);

    EXPECT_EQ(gdb.getList(), (std::vector<std::string>{kMalware, kPhish}));
    ASSERT_EQ(server.requestCount(), 1u);
    tavtest::HttpRequest r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target(), "/safebrowsing/list?client=api&apikey=k&appver=1.5.2&pver=2.2");
    EXPECT_EQ(r.body, "");

    answer = "";  // 200 with no body is status 204: no answer
    try {
        gdb.getList();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ERROR: GoogleDB::getList(): can't download list");
    }
    tavtest::ScopedEnv closed("TAV_SB_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    EXPECT_THROW(gdb.getList(), std::runtime_error);
}
