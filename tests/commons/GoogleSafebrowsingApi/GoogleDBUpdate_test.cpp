/*
 * Checks how GoogleDB keeps its chunk tables in step with the list service: what an update asks
 * for, how it acts on the answer lines, how redirect data is decoded, and how chunk numbers are
 * deleted. Tests of whole updates mostly start a SafeBrowsingService with its Environment, prepare
 * its answers, call update() and compare the recorded requests and the stored rows. Decoding and
 * deletion tests pass bytes built by chunkData() straight to parseSecondaryResponse(). SetUp()
 * inserts two lists, but clear() drops them, so a loop that clears between cases must insert its
 * list again before parsing.
 */
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "support/ListDatabase.h"
#include "support/SafeBrowsingService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

using tavtest::AddEntry;
using tavtest::chunkData;
using tavtest::encodeAddBody;
using tavtest::encodeSubBody;
using tavtest::errorOf;
using tavtest::SubEntry;

namespace {

const char* const kMalware = "goog-malware-shavar";
const char* const kPhish = "googpub-phish-shavar";

class GoogleDBUpdateTest : public ::testing::Test, protected tavtest::ListDatabase {
protected:
    void SetUp() override
    {
        gdb.insertList(kMalware);
        gdb.insertList(kPhish);
    }

    // "num:add_num:hex(prefix)" of every entry of a type, in insertion order.
    std::vector<std::string> entries(const std::string& type, const std::string& list = kMalware)
    {
        // Each row reads num:add_num:hex(hostkey):hex(prefix), for example
        // "1:0:01020304:AABBCCDD". The inner join on urls means that a chunk shows up here only if
        // it has a urls row, even when its key and prefix are empty.
        std::string table = type == "a" ? "a_chunks" : "s_chunks";
        // Add entries print a literal 0 in the second field, so both types share one format.
        std::string addNum = type == "a" ? "0" : "c.add_num";
        return rows("SELECT c.num || ':' || " + addNum + " || ':' || hex(u.hostkey) || ':' || hex(u.prefix) FROM " +
                    table + " c JOIN urls u ON c.id_url=u.id JOIN lists l ON c.id_list=l.id WHERE l.name='" + list +
                    "' ORDER BY c.rowid;");
    }
    // Returns {last, wait, done}, or an empty vector when the list has no row in updates. Callers
    // that index the result rely on the row being there.
    std::vector<int> updateRow(const std::string& list)
    {
        auto r = rows(
            "SELECT u.last || ',' || u.wait || ',' || u.done FROM updates u JOIN lists l ON u.id_list=l.id "
            "WHERE l.name='" +
            list + "';");
        if (r.empty())
            return {};
        std::vector<int> v;
        // The second piece still holds two numbers, and stoi stops at the comma between them. For
        // "100,600,101" the pieces are "100" and "600,101", giving 100 and 600; the last comma
        // then leads to 101.
        for (const std::string& piece : {r[0].substr(0, r[0].find(',')), r[0].substr(r[0].find(',') + 1)})
            v.push_back(std::stoi(piece));
        v.push_back(std::stoi(r[0].substr(r[0].rfind(',') + 1)));
        return v;
    }
};

const std::string kKey("\x01\x02\x03\x04", 4);
const std::string kP1("\xaa\xbb\xcc\xdd", 4);
// The explicit length keeps the leading zero byte. Built from the pointer alone, this string would
// be empty.
const std::string kP2("\x00\x11\x22\x33", 4);

}  // namespace

TEST_F(GoogleDBUpdateTest, OneTurnFollowsTheAnswerInOrder)
{
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    for (unsigned n = 1; n <= 3; ++n)
        sb.addChunk(kMalware, n, 4, {{kKey, {std::string(3, '\x10') + char(n)}}});
    // Sub chunk 1 cancels the prefix of add chunk 2, yet chunk 2 must still be named in the held
    // ranges afterwards.
    sb.subChunk(kMalware, 1, 4, {{kKey, 0, {{2, std::string(3, '\x10') + char(2)}}}});
    sb.setWait(600);
    // This deletion must run after the redirect has stored chunk 3. Run earlier, it would find
    // nothing and the held range would end up as "1-3".
    sb.setExtraLines(kMalware, "ad:3\n");
    // Seeded by hand so that deleting add chunk 3 has a cached full hash to take away with it.
    gdb.insertFullHash(kMalware, 3, std::string(32, 'x'));

    // The stored times are wall-clock seconds, so the test brackets them between two readings
    // instead of expecting an exact value.
    const int before = static_cast<int>(time(nullptr));
    gdb.update(false);
    const int after = static_cast<int>(time(nullptr));

    // One request goes out per list, and a list that holds no chunks sends nothing after the
    // semicolon.
    EXPECT_EQ(sb.downloadBodies(), (std::vector<std::string>{"goog-malware-shavar;\n", "googpub-phish-shavar;\n"}));
    EXPECT_EQ(sb.redirectCount(), 1u);  // the phishing list has no chunks: no redirect
    EXPECT_EQ(gdb.getRanges(kMalware, "a"), "1-2");  // chunk 3 came and went with "ad:3"
    EXPECT_EQ(gdb.getRanges(kMalware, "s"), "1");
    EXPECT_TRUE(gdb.getFullHashes(kMalware, 3).empty());
    std::vector<int> row = updateRow(kMalware);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_GE(row[0], before);
    EXPECT_LE(row[0], after);
    EXPECT_EQ(row[1], 600);
    EXPECT_GE(row[2], row[0]);
    // The phishing answer held no redirect: last and wait stay 0, so the list stays due.
    row = updateRow(kPhish);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
    EXPECT_GE(row[2], before);
    // One due list is enough for 0, although the malware list has 600 seconds to wait.
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);

    // Forced, the next turn names what is held.
    gdb.update(true);
    // Index 2 is the first request of the second turn, after the two of the first. Without the
    // force flag the malware list would be held back by its 600 second wait.
    EXPECT_EQ(sb.downloadBodies()[2], "goog-malware-shavar;a:1-2:s:1\n");
}

TEST_F(GoogleDBUpdateTest, NotDueMeansNoRequest)
{
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    const unsigned now = static_cast<unsigned>(time(nullptr));
    for (const char* list : {kMalware, kPhish}) {
        gdb.insertUpdateInfo(list, 0, 0, 0);
        // With last set to now and a wait of 600, both lists fall due ten minutes ahead, well
        // outside the test's run time.
        gdb.insertUpdateInfo(list, now, 600, 0);
    }
    gdb.update(false);
    EXPECT_EQ(sb.downloadCount(), 0u);

    conn.prepareQuery("INSERT INTO config (name, value) VALUES ('update_enabled', '0');").execute();
    gdb.update(true);  // disabled beats forced
    EXPECT_EQ(sb.downloadCount(), 0u);
}

TEST_F(GoogleDBUpdateTest, RequestBodyNamesTheHeldRanges)
{
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    // An empty answer changes no chunks, so only the request body is under test.
    sb.setDownloadAnswer([](const std::string&) { return std::string(); });
    // Neighbouring numbers fold into ranges: 1,2,3,5,7,8,9 becomes "1-3,5,7-9". A type without
    // chunks is left out together with its colon. In the last case a signed 32-bit reading would
    // turn 4294967295 into -1 and sort it before 3.
    struct Case {
        std::vector<unsigned> adds, subs;
        const char* body;
    } cases[] = {
        {{}, {}, "goog-malware-shavar;\n"},
        {{1, 2, 3, 5, 7, 8, 9}, {}, "goog-malware-shavar;a:1-3,5,7-9\n"},
        {{1, 2, 3, 5, 7, 8, 9}, {2}, "goog-malware-shavar;a:1-3,5,7-9:s:2\n"},
        {{}, {2, 4}, "goog-malware-shavar;s:2,4\n"},
        // Numbers above INT_MAX are named as the service sent them, in unsigned order.
        {{4294967295u, 2147483648u, 2147483647u, 3}, {}, "goog-malware-shavar;a:3,2147483647-2147483648,4294967295\n"},
    };
    for (const Case& c : cases) {
        gdb.clear();
        std::string data;
        for (unsigned n : c.adds)
            data += chunkData("a", n, 4, encodeAddBody({{kKey, {kP1}}}));
        for (unsigned n : c.subs)
            data += chunkData("s", n, 4, encodeSubBody({{kKey, 1, {}}}));
        // clear() has dropped the list, so it must exist again before chunks are parsed into it.
        gdb.insertList(kMalware);
        gdb.parseSecondaryResponse(kMalware, data);
        sb.setDownloadAnswer([](const std::string&) { return std::string(); });
        // Forcing makes the request go out whatever the update times say, so back() is the body of
        // this case.
        gdb.update({kMalware}, true);
        EXPECT_EQ(sb.downloadBodies().back(), c.body);
    }
    EXPECT_EQ(errorOf([&] { gdb.getRanges(kMalware, "x"); }),
              "ERROR: GoogleDB::getRanges(): unknown chunk type parameter");
}

TEST_F(GoogleDBUpdateTest, AnswerLineRules)
{
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env(sb);
    sb.addChunk(kMalware, 1, 4, {{kKey, {kP1}}});
    std::string answer;
    // The lambda captures by reference, so each new value of answer is what the next update
    // receives.
    sb.setDownloadAnswer([&](const std::string&) { return answer; });

    // "n:" after the first followed "u:" line: only last is stored.
    answer = "i:goog-malware-shavar\nu:" + sb.hostPort() + "/rd/goog-malware-shavar/x\nn:600\ne:pleaserekey\n";
    // The redirect is followed while no "n:" has been read, so wait is stored as 0. The held chunk
    // 1 below shows that the redirect itself was carried out.
    gdb.update({kMalware}, true);
    std::vector<int> row = updateRow(kMalware);
    EXPECT_GT(row[0], 0);
    EXPECT_EQ(row[1], 0);
    EXPECT_EQ(gdb.getRanges(kMalware, "a"), "1");

    // "n:" and "i:" without "u:": done set, last and wait 0, due at once.
    answer = "n:600\ni:goog-malware-shavar\n";
    gdb.update({kMalware}, true);
    row = updateRow(kMalware);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
    EXPECT_GT(row[2], 0);
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);

    // A list named again after its redirect stamped last and wait is held back unless forced.
    answer = "n:600\ni:goog-malware-shavar\nu:" + sb.hostPort() + "/rd/goog-malware-shavar/y\n" +
             "i:goog-malware-shavar\nu:" + sb.hostPort() + "/rd/goog-malware-shavar/z\n";
    size_t redirects = sb.redirectCount();
    // Not forced, yet the list is due at the start because the previous step left last and wait at
    // 0. The first redirect then stores the current time and 600, so the second one is skipped and
    // the count rises by one, not two.
    gdb.update({kMalware}, false);
    EXPECT_EQ(sb.redirectCount(), redirects + 1);

    // "r:pleasereset" drops everything, settings included; later lines do not run.
    conn.prepareQuery("INSERT INTO config (name, value) VALUES ('force_update', '1');").execute();
    answer = "n:10\nr:pleasereset\ni:goog-malware-shavar\nu:" + sb.hostPort() + "/rd/goog-malware-shavar/w\n";
    redirects = sb.redirectCount();
    // The "u:" line after the reset would raise the redirect count if reading went on.
    gdb.update({kMalware}, true);
    EXPECT_EQ(sb.redirectCount(), redirects);
    EXPECT_TRUE(gdb.getLists().empty());
    EXPECT_EQ(gdb.getConfig("force_update"), "");
    EXPECT_TRUE(updateRow(kMalware).empty());  // no done time for the list under update

    // A number that does not read leaves the update with from_string's error.
    answer = "n:soon\n";
    EXPECT_EQ(errorOf([&] { gdb.update({kMalware}, true); }), "ERROR: from_string(): can't interpret the string");
}

TEST_F(GoogleDBUpdateTest, FailedDownloadOnlySetsTheDoneTime)
{
    // Nothing listens on the closed port, so the connection itself fails and no answer line is
    // ever read.
    tavtest::ScopedEnv host("TAV_SB_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    gdb.update({kMalware}, false);
    std::vector<int> row = updateRow(kMalware);
    EXPECT_EQ(row[0], 0);
    EXPECT_GT(row[2], 0);
    // Since last and wait stay 0, a failed turn does not postpone the next attempt.
    EXPECT_EQ(gdb.secondsToUpdate(), 0u);
}

TEST_F(GoogleDBUpdateTest, ChunkDataDecoding)
{
    // A whole-host sub entry is a 4-byte host key, a zero prefix count in one byte, then the
    // add-chunk number in 4 bytes, highest first. Skipping the first 5 bytes leaves the number,
    // and 200 is 0xc8.
    const std::string sub200 = encodeSubBody({{kKey, 200, {}}});
    ASSERT_EQ(sub200.substr(5), std::string("\x00\x00\x00\xc8", 4));
    // The letter z is byte 0x7A, so 32 of them read as "7A" repeated 32 times.
    std::string zHex;
    for (int i = 0; i < 32; ++i)
        zHex += "7A";
    // The expected rows use the format of entries(). An empty chunk still leaves a row such as
    // "7:0::", which keeps its number among those held. In the last case the 3 stray bytes are
    // fewer than the 5 of a host key and count, so they start no entry.
    struct Case {
        const char* name;
        std::string data;
        std::vector<std::string> adds, subs;
    } cases[] = {
        {"empty body holds the chunk", chunkData("a", 7, 4, ""), {"7:0::"}, {}},
        {"add entry, whole host", chunkData("a", 1, 4, encodeAddBody({{kKey, {}}})), {"1:0:01020304:"}, {}},
        {"add entry, two prefixes",
         chunkData("a", 2, 4, encodeAddBody({{kKey, {kP1, kP2}}})),
         {"2:0:01020304:AABBCCDD", "2:0:01020304:00112233"},
         {}},
        {"sub entry, whole host", chunkData("s", 3, 4, sub200), {}, {"3:200:01020304:"}},
        {"sub entry with prefix",
         chunkData("s", 4, 4, encodeSubBody({{kKey, 0, {{500, kP1}}}})),
         {},
         {"4:500:01020304:AABBCCDD"}},
        {"32-byte prefixes",
         chunkData("a", 5, 32, encodeAddBody({{kKey, {std::string(32, 'z')}}})),
         {"5:0:01020304:" + zHex},
         {}},
        {"empty lines between chunks",
         "\n\n" + chunkData("a", 1, 4, "") + "\n" + chunkData("s", 2, 4, ""),
         {"1:0::"},
         {"2:0::"}},
        {"trailing bytes short of an entry header are ignored",
         chunkData("a", 6, 4, encodeAddBody({{kKey, {kP1}}}) + "abc"),
         {"6:0:01020304:AABBCCDD"},
         {}},
    };
    for (const Case& c : cases) {
        gdb.clear();
        gdb.insertList(kMalware);
        gdb.parseSecondaryResponse(kMalware, c.data);
        EXPECT_EQ(entries("a"), c.adds) << c.name;
        EXPECT_EQ(entries("s"), c.subs) << c.name;
        // Parsing has to end its own transaction and drop its own prepared statements; anything
        // left open would carry over into the next case.
        EXPECT_FALSE(conn.inTransaction()) << c.name;
        EXPECT_EQ(conn.statementCount(), 0u) << c.name;
    }
}

TEST_F(GoogleDBUpdateTest, BadChunkDataStoresNothingOfTheRedirect)
{
    // Placed before most of the faulty chunks, so an empty table proves that the whole redirect
    // was undone, not just the chunk that failed.
    const std::string good = chunkData("a", 1, 4, encodeAddBody({{kKey, {kP1}}}));
    // The full body is 4 + 1 + 4 + 4 = 13 bytes. The case below declares and keeps 12, so the
    // second prefix lacks its last byte.
    const std::string prefixCut = chunkData("a", 2, 4, encodeAddBody({{kKey, {kP1, kP2}}}));
    std::string addNumCut = encodeSubBody({{kKey, 0, {{500, kP1}}}});
    // Seven bytes hold the host key, the count and only 2 of the 4 bytes of the add-chunk number.
    // The header states 7, so the cut lies inside the entry and not in the chunk length.
    addNumCut = "s:3:4:7\n" + addNumCut.substr(0, 7);
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"header with three fields", good + "a:2:4\n"},
        {"unknown chunk type", good + chunkData("x", 2, 4, "")},
        {"body shorter than its header says", good + "a:2:4:100\n" + std::string(10, 'k')},
        {"chunk length far beyond the data", good + "a:2:4:4294967295\nabcd"},
        {"body ends inside a prefix", good + "a:2:4:12\n" + prefixCut.substr(prefixCut.find('\n') + 1, 12)},
        {"body ends inside an add-chunk number", good + addNumCut},
        {"hash length far beyond the data", good + chunkData("a", 2, 4294967295u, kKey + "\x01" + "abcd")},
        {"no chunk at all", "\n\n"},
    };
    for (const Case& c : cases) {
        gdb.clear();
        gdb.insertList(kMalware);
        // Data of the wrong shape does not raise; the call returns normally and the tables show
        // that nothing was kept. Only a header field that is not a number raises, as checked after
        // the loop.
        gdb.parseSecondaryResponse(kMalware, c.data);
        EXPECT_TRUE(entries("a").empty()) << c.name;
        EXPECT_TRUE(entries("s").empty()) << c.name;
        // The urls table is filled along with the chunk tables, so it must be rolled back too.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM urls;"), std::vector<std::string>{"0"}) << c.name;
        EXPECT_FALSE(conn.inTransaction()) << c.name;
        EXPECT_EQ(conn.statementCount(), 0u) << c.name;
    }

    // A header number that does not read raises, and leaves no transaction or statement behind.
    EXPECT_EQ(errorOf([&] { gdb.parseSecondaryResponse(kMalware, good + "a:two:4:0\n"); }),
              "ERROR: from_string(): can't interpret the string");
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.statementCount(), 0u);
    EXPECT_TRUE(entries("a").empty());
    // With the batch over, a stray insert is refused instead of touching a dropped statement.
    conn.beginTransaction();
    EXPECT_THROW(gdb.insertChunk(kMalware, "a", 1, 0, kKey, kP1), std::logic_error);
    conn.rollbackTransaction();

    // The empty list name writes nothing and opens nothing.
    gdb.parseSecondaryResponse("", good);
    EXPECT_TRUE(entries("a").empty());
}

TEST_F(GoogleDBUpdateTest, DeletionsByRange)
{
    std::string data;
    for (unsigned n = 1; n <= 5; ++n)
        data += chunkData("a", n, 4, encodeAddBody({{kKey, {std::string(3, 'p') + char('0' + n)}}}));
    // Sub chunk 2 has a number inside the add range deleted first, so it would vanish if the
    // deletion ignored the type.
    data += chunkData("s", 2, 4, encodeSubBody({{kKey, 1, {}}}));
    // These numbers sit on both sides of the signed 32-bit limit and at the unsigned maximum. The
    // first two are neighbours and must still join into one range.
    data +=
        chunkData("a", 2147483647u, 4, "") + chunkData("a", 2147483648u, 4, "") + chunkData("a", 4294967295u, 4, "");
    gdb.parseSecondaryResponse(kMalware, data);
    gdb.parseSecondaryResponse(kPhish, chunkData("a", 2, 4, encodeAddBody({{kKey, {kP1}}})));
    // Hashes 1 and 2 go to the malware list and 3 to the phishing list. All three numbers lie in
    // "1-3", so only the list name can spare the last one.
    for (unsigned n = 1; n <= 3; ++n)
        gdb.insertFullHash(n == 3 ? kPhish : kMalware, n, std::string(32, char('a' + n)));
    const std::string urlCount = rows("SELECT COUNT(*) FROM urls;")[0];

    gdb.deleteChunks(kMalware, "a", "1-3");
    EXPECT_EQ(gdb.getRanges(kMalware, "a"), "4-5,2147483647-2147483648,4294967295");
    EXPECT_EQ(gdb.getRanges(kMalware, "s"), "2");  // sub chunks untouched
    EXPECT_EQ(gdb.getRanges(kPhish, "a"), "2");  // other list untouched
    EXPECT_TRUE(gdb.getFullHashes(kMalware, 1).empty());
    EXPECT_TRUE(gdb.getFullHashes(kMalware, 2).empty());
    EXPECT_EQ(gdb.getFullHashes(kPhish, 3).size(), 1u);  // full hash of the other list stays
    // Deleting chunks removes their rows but leaves the urls rows in place.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM urls;")[0], urlCount);

    // The range may name chunks that are not held; only sub chunk 2 exists here.
    gdb.deleteChunks(kMalware, "s", "1-9");
    EXPECT_EQ(gdb.getRanges(kMalware, "s"), "");
    EXPECT_EQ(gdb.getRanges(kMalware, "a"), "4-5,2147483647-2147483648,4294967295");

    // A range up to the largest number is deleted at once, without being written out.
    auto start = std::chrono::steady_clock::now();
    // This spans more than four billion numbers, so the deletion has to compare against the
    // bounds. explodeChunks() refuses ranges of that size.
    gdb.deleteChunks(kMalware, "a", "5-4294967295");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(gdb.getRanges(kMalware, "a"), "4");

    EXPECT_EQ(errorOf([&] { gdb.deleteChunks(kMalware, "x", "1"); }),
              "ERROR: GoogleDB::deleteChunks(): unknown chunk type parameter");
    EXPECT_EQ(errorOf([&] { gdb.deleteChunks(kMalware, "a", "1-2-3"); }),
              "ERROR: GoogleDB::explodeChunks(): invalid range 1-2-3");
    // An empty list name returns before the range is read, so the unreadable text raises nothing.
    EXPECT_NO_THROW(gdb.deleteChunks("", "a", "garbage"));
}

TEST_F(GoogleDBUpdateTest, ExplodeChunks)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(gdb.explodeChunks("1-3,5"), (V{"1", "2", "3", "5"}));
    // A range whose start is above its end yields no numbers and is not an error.
    EXPECT_EQ(gdb.explodeChunks("3-1"), V{});
    EXPECT_EQ(gdb.explodeChunks(""), V{});
    // Numbers come out in the order written, without sorting.
    EXPECT_EQ(gdb.explodeChunks("9,2-3"), (V{"9", "2", "3"}));
    // A 32-bit counter wraps to 0 after 4294967295, so a loop that only tests "not above the end"
    // would never stop here.
    EXPECT_EQ(gdb.explodeChunks("4294967294-4294967295"), (V{"4294967294", "4294967295"}));  // ends at the top
    EXPECT_EQ(errorOf([&] { gdb.explodeChunks("1-2-3"); }), "ERROR: GoogleDB::explodeChunks(): invalid range 1-2-3");
    EXPECT_EQ(errorOf([&] { gdb.explodeChunks("1-4294967295"); }),
              "ERROR: GoogleDB::explodeChunks(): too many chunk numbers in 1-4294967295");
    // The limit is 2^20 numbers: exactly that many are written out, one more is refused.
    const V limit = gdb.explodeChunks("1-1048576");
    ASSERT_EQ(limit.size(), 1048576u);
    EXPECT_EQ(limit.back(), "1048576");
    // The limit applies to the total over all comma-separated pieces: 1048576 numbers from the
    // range plus one more.
    EXPECT_EQ(errorOf([&] { gdb.explodeChunks("1-1048576,7"); }),
              "ERROR: GoogleDB::explodeChunks(): too many chunk numbers in 1-1048576,7");
}

TEST_F(GoogleDBUpdateTest, LoadReadsRedirectDataFromAFile)
{
    const std::string path = dir.file("chunks.bin");
    tavtest::writeFile(path, chunkData("a", 8, 4, encodeAddBody({{kKey, {kP1}}})));
    // SetUp() does not insert this list, so load() has to create it; entries() would find nothing
    // without a lists row.
    gdb.load("goog-test-list", path);
    EXPECT_EQ(entries("a", "goog-test-list"), std::vector<std::string>{"8:0:01020304:AABBCCDD"});
    // Loading from a file is not an update turn, so no last, wait or done time is recorded.
    EXPECT_TRUE(updateRow("goog-test-list").empty());
    EXPECT_THROW(gdb.load(kMalware, dir.file("missing.bin")), std::runtime_error);
}
