#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "support/ListDatabase.h"
#include "support/SafeBrowsingService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

using tavtest::AddEntry;
using tavtest::chunkData;
using tavtest::digestPrefix;
using tavtest::encodeAddBody;
using tavtest::encodeSubBody;
using tavtest::fullHashEntry;
using tavtest::fullHashOf;
using tavtest::hostKeyOf;
using tavtest::SubEntry;
using Entries = std::vector<GoogleDB::ChunkEntry>;

namespace {

const char* const kMalware = "goog-malware-shavar";
const char* const kPhish = "googpub-phish-shavar";

class GoogleDBLookupTest : public ::testing::Test, protected tavtest::ListDatabase {
protected:
    void SetUp() override
    {
        mkdir(dir.file("prefix").c_str(), 0700);
        gdb.insertList(kMalware);
        gdb.insertList(kPhish);
    }

    // Lists `expression` under the key of `hostExpr` in add chunk `num` (4-byte prefix).
    void list(const std::string& listName, unsigned num, const std::string& hostExpr, const std::string& expression)
    {
        gdb.parseSecondaryResponse(
            listName, chunkData("a", num, 4, encodeAddBody({{hostKeyOf(hostExpr), {digestPrefix(expression)}}})));
    }
    void listWholeHost(const std::string& listName, unsigned num, const std::string& hostExpr)
    {
        gdb.parseSecondaryResponse(listName, chunkData("a", num, 4, encodeAddBody({{hostKeyOf(hostExpr), {}}})));
    }

    // The sorted host keys of the host expressions, written as host-key files 0 and 1.
    void writeKeyFiles(const std::vector<std::string>& hostExprs, const std::string& tail = "")
    {
        std::vector<std::string> keys[2];
        for (const std::string& h : hostExprs) {
            std::string key = hostKeyOf(h);
            keys[static_cast<unsigned char>(key[0]) >> 7].push_back(key);
        }
        for (int n = 0; n < 2; ++n) {
            std::sort(keys[n].begin(), keys[n].end());
            std::string data;
            for (const std::string& k : keys[n])
                data += k;
            tavtest::writeFile(dir.file("prefix/" + std::to_string(n)), data + tail);
        }
    }

    tavtest::ScopedEnv dbDir{"TAV_DB_DIR", dir.path()};
};

// Host names whose host key falls in file 0 and in file 1.
std::string hostInFile(int n, int skip = 0)
{
    for (int i = 0;; ++i) {
        std::string host = "h" + std::to_string(i) + ".example";
        if ((static_cast<unsigned char>(hostKeyOf(host + "/")[0]) >> 7) == n && skip-- == 0)
            return host;
    }
}

}  // namespace

TEST_F(GoogleDBLookupTest, HostKeyIsTakenFromTheLastThreeLabels)
{
    struct Case {
        const char* host;
        const char* keyedBy;  // nullptr: no host expression
    } cases[] = {
        {"x.y.z", "x.y.z/"},           {"w.x.y.z", "x.y.z/"},  {"y.z", "y.z/"},
        {"192.168.1.10", "168.1.10/"}, {"localhost", nullptr},
    };
    for (const Case& c : cases) {
        gdb.clear();
        gdb.insertList(kMalware);
        if (c.keyedBy)
            listWholeHost(kMalware, 1, c.keyedBy);
        Entries entries;
        EXPECT_EQ(gdb.hostkeyLookup(c.host, entries, true), c.keyedBy ? 2 : 0) << c.host;
    }
    // A one-label host reads no file either.
    tavtest::LogCapture log;
    Entries entries;
    EXPECT_EQ(gdb.hostkeyLookup("localhost", entries, false), 0);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(GoogleDBLookupTest, HostKeyFiles)
{
    const std::string low0 = hostInFile(0), low1 = hostInFile(0, 1), low2 = hostInFile(0, 2), high = hostInFile(1);
    Entries entries;
    auto found = [&](const std::string& host) {
        entries.clear();
        return gdb.hostkeyLookup(host, entries, false) == 2;
    };

    // Missing files: nothing is found, and a file written later is read at the next lookup.
    {
        tavtest::LogCapture log;
        EXPECT_FALSE(found(low0));
        EXPECT_FALSE(found(high));
        ASSERT_FALSE(log.texts().empty());
        EXPECT_NE(log.texts()[0].find("can't read host-key file"), std::string::npos);
    }
    writeKeyFiles({low0 + "/", high + "/"}, "xy");  // 6 bytes each: one key, two stray bytes
    EXPECT_TRUE(found(low0));
    EXPECT_TRUE(found(high));  // a key with its top bit set lives in file 1
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].num, 0);
    EXPECT_TRUE(entries[0].hostkey.empty() && entries[0].prefix.empty() && entries[0].list.empty());
    EXPECT_FALSE(found(low1));

    // Loaded once per object: a rewritten file is not seen by this object, but by a new one.
    writeKeyFiles({low1 + "/", low2 + "/"});
    EXPECT_TRUE(found(low0));
    EXPECT_FALSE(found(low1));
    GoogleDB fresh(conn, false);
    Entries e;
    EXPECT_EQ(fresh.hostkeyLookup(low1, e, false), 2);
    EXPECT_EQ(fresh.hostkeyLookup(low2, e, false), 2);
    e.clear();
    EXPECT_EQ(fresh.hostkeyLookup(low0, e, false), 0);

    // Many keys: first, last and every one between are found; others are not.
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(hostInFile(0, i) + "/");
    writeKeyFiles(many);
    GoogleDB big(conn, false);
    for (int i = 0; i < 200; ++i) {
        Entries one;
        EXPECT_EQ(big.hostkeyLookup(hostInFile(0, i), one, false), 2) << i;
    }
    for (int i = 200; i < 220; ++i) {
        Entries none;
        EXPECT_EQ(big.hostkeyLookup(hostInFile(0, i), none, false), 0) << i;
    }
}

TEST_F(GoogleDBLookupTest, CandidatesFromTheDatabase)
{
    const std::string url = "http://a.evil.example/dir/page.html";
    list(kMalware, 1, "a.evil.example/", "a.evil.example/dir/page.html");
    list(kPhish, 4, "a.evil.example/", "a.evil.example/dir/page.html");  // same prefix, other list
    list(kMalware, 2, "a.evil.example/", "a.evil.example/other.html");  // no expression of the URL

    Entries entries;
    ASSERT_EQ(gdb.isFraudURL(url, entries, true), 1);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.url, "a.evil.example/dir/page.html");
        EXPECT_EQ(e.hostkey, hostKeyOf("a.evil.example/"));
        EXPECT_EQ(e.num, e.list == kMalware ? 1 : 4);
    }
    EXPECT_EQ(gdb.isFraudURL(url), 1);

    // A sub entry cancels the prefix entry of its add chunk and list only.
    gdb.parseSecondaryResponse(
        kMalware,
        chunkData(
            "s", 9, 4,
            encodeSubBody({{hostKeyOf("a.evil.example/"), 0, {{1, digestPrefix("a.evil.example/dir/page.html")}}}})));
    ASSERT_EQ(gdb.isFraudURL(url, entries, true), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].list, kPhish);

    // A whole-host entry is never cancelled and matches the first expression.
    listWholeHost(kMalware, 5, "b.example/");
    gdb.parseSecondaryResponse(kMalware, chunkData("s", 10, 4, encodeSubBody({{hostKeyOf("b.example/"), 5, {}}})));
    ASSERT_EQ(gdb.isFraudURL("http://b.example/x/y.html?q=1", entries, true), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].url, "b.example/x/y.html?q=1");

    // The vector is cleared for a clean URL; hostkeyLookup alone appends and counts what is there.
    EXPECT_EQ(gdb.isFraudURL("http://clean.example/", entries, true), 0);
    EXPECT_TRUE(entries.empty());
    entries.assign(1, GoogleDB::ChunkEntry());
    EXPECT_EQ(gdb.hostkeyLookup("clean.example", entries, true), 2);
    EXPECT_EQ(gdb.isFraudURL("not a url", entries, true), 0);

    // Without the database, a host-key hit is a hit for any path.
    writeKeyFiles({"a.evil.example/"});
    ASSERT_EQ(gdb.isFraudURL("http://a.evil.example/anything", entries, false), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].url.empty());
}

class ConfirmationTest : public GoogleDBLookupTest {
protected:
    tavtest::SafeBrowsingService sb;
    tavtest::SafeBrowsingService::Environment env{sb};
    std::string outUrl = "before", outList = "before";
};

TEST_F(ConfirmationTest, VerdictsAndOutputs)
{
    list(kMalware, 1, "evil.example/", "evil.example/bad.html");
    sb.addFullHash(kMalware, 1, fullHashOf("evil.example/bad.html"));

    // No candidates: the URL as passed and "OK".
    EXPECT_EQ(gdb.isFraudURL("http://clean.example/#frag", true, &outUrl, &outList), 0);
    EXPECT_EQ(outUrl, "http://clean.example/#frag");
    EXPECT_EQ(outList, "OK");

    // Without confirmation the first candidate decides; no request.
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", false, &outUrl, &outList), 1);
    EXPECT_EQ(outUrl, "evil.example/bad.html");
    EXPECT_EQ(outList, kMalware);
    EXPECT_EQ(sb.gethashCount(), 0u);

    // Confirmed by a fetched full hash, which is stored and serves the next lookup.
    outUrl = outList = "before";
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true, &outUrl, &outList), 1);
    EXPECT_EQ(outList, kMalware);
    EXPECT_EQ(outUrl, "evil.example/bad.html");
    EXPECT_EQ(sb.gethashBodies(), std::vector<std::string>{"4:4\n" + digestPrefix("evil.example/bad.html")});
    EXPECT_EQ(gdb.getFullHashes(kMalware, 1).size(), 1u);
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true), 1);
    EXPECT_EQ(sb.gethashCount(), 1u);

    // The three-argument form writes the matched expression, never the list.
    std::string matched;
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true, matched), 1);
    EXPECT_EQ(matched, "evil.example/bad.html");
}

TEST_F(ConfirmationTest, UnconfirmedAnswersLeaveTheOutputsAlone)
{
    list(kMalware, 1, "evil.example/", "evil.example/bad.html");
    const std::string url = "http://evil.example/bad.html";
    std::string answer;
    sb.setGethashAnswer([&](const std::string&) { return answer; });
    const std::string wrong = fullHashOf("evil.example/other.html");
    const std::string cases[] = {
        "",  // 204
        "e:pleaserekey\n" + fullHashEntry(kMalware, 1, fullHashOf("evil.example/bad.html")),  // ends the reading
        fullHashEntry(kMalware, 1, wrong),  // no match
        fullHashEntry(kPhish, 1, fullHashOf("evil.example/bad.html")),  // other list
        kMalware + std::string(":1:32\n") + "short",  // data past the answer
    };
    for (const std::string& a : cases) {
        answer = a;
        gdb.clear();
        gdb.insertList(kMalware);
        gdb.insertList(kPhish);
        list(kMalware, 1, "evil.example/", "evil.example/bad.html");
        outUrl = outList = "before";
        EXPECT_EQ(gdb.isFraudURL(url, true, &outUrl, &outList), 0) << a;
        EXPECT_EQ(outUrl, "before");
        EXPECT_EQ(outList, "before");
    }
    // A failed transfer, the same.
    tavtest::ScopedEnv closed("TAV_SB_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    EXPECT_EQ(gdb.isFraudURL(url, true, &outUrl, &outList), 0);
    EXPECT_EQ(outList, "before");
}

TEST_F(ConfirmationTest, TwoListedUrlsOfOneAddChunk)
{
    // One add chunk lists two pages; full_hashes keeps one row per add chunk.
    gdb.parseSecondaryResponse(
        kMalware,
        chunkData("a", 7, 4,
                  encodeAddBody({{hostKeyOf("evil.example/"),
                                  {digestPrefix("evil.example/one.html"), digestPrefix("evil.example/two.html")}}})));
    sb.addFullHash(kMalware, 7, fullHashOf("evil.example/one.html"));
    sb.addFullHash(kMalware, 7, fullHashOf("evil.example/two.html"));

    EXPECT_EQ(gdb.isFraudURL("http://evil.example/one.html", true, &outUrl, &outList), 1);
    ASSERT_EQ(gdb.getFullHashes(kMalware, 7).size(), 1u);
    // The cached row confirms nothing for the second page: the service is asked.
    const size_t asked = sb.gethashCount();
    outList = "before";
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/two.html", true, &outUrl, &outList), 1);
    EXPECT_EQ(outList, kMalware);
    EXPECT_EQ(outUrl, "evil.example/two.html");
    EXPECT_EQ(sb.gethashCount(), asked + 1);
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/two.html", true), 1);  // and stays listed
    // The first page is still confirmed from the cache alone.
    const size_t now = sb.gethashCount();
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/one.html", true), 1);
    EXPECT_EQ(sb.gethashCount(), now);
}

TEST_F(ConfirmationTest, MatchingRules)
{
    // The phishing record confirms although the malware candidate comes first.
    list(kMalware, 1, "evil.example/", "evil.example/bad.html");
    list(kPhish, 2, "evil.example/", "evil.example/bad.html");
    sb.addFullHash(kPhish, 2, fullHashOf("evil.example/bad.html"));
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true, &outUrl, &outList), 1);
    EXPECT_EQ(outList, kPhish);

    // Two entries of one add chunk in one answer: both match, only the first is stored.
    list(kMalware, 3, "two.example/", "two.example/p.html");
    sb.setGethashAnswer([](const std::string&) {
        return fullHashEntry(kMalware, 3, fullHashOf("two.example/other.html")) +
               fullHashEntry(kMalware, 3, fullHashOf("two.example/p.html"));
    });
    EXPECT_EQ(gdb.isFraudURL("http://two.example/p.html", true), 1);
    ASSERT_EQ(gdb.getFullHashes(kMalware, 3).size(), 1u);
    EXPECT_EQ(gdb.getFullHashes(kMalware, 3)[0].prefix, fullHashOf("two.example/other.html"));

    // Data of several hashes back to back confirms through any whole one of them.
    list(kMalware, 4, "multi.example/", "multi.example/p.html");
    sb.setGethashAnswer([](const std::string&) {
        return fullHashEntry(kMalware, 4, fullHashOf("x") + fullHashOf("multi.example/p.html") + "tail");
    });
    EXPECT_EQ(gdb.isFraudURL("http://multi.example/p.html", true), 1);
    list(kMalware, 6, "pair.example/", "pair.example/p.html");
    sb.setGethashAnswer([](const std::string&) {
        return fullHashEntry(kMalware, 6, fullHashOf("x") + fullHashOf("pair.example/p.html"));  // ends with the match
    });
    EXPECT_EQ(gdb.isFraudURL("http://pair.example/p.html", true), 1);

    // A malformed number raises; records read before it stay stored.
    list(kMalware, 5, "bad.example/", "bad.example/p.html");
    sb.setGethashAnswer([](const std::string&) {
        return fullHashEntry(kMalware, 5, fullHashOf("nothing")) + "goog-malware-shavar:x:32\n";
    });
    EXPECT_THROW(gdb.isFraudURL("http://bad.example/p.html", true), std::logic_error);
    EXPECT_EQ(gdb.getFullHashes(kMalware, 5).size(), 1u);
}

TEST_F(ConfirmationTest, WholeHostAndTheRequestBody)
{
    // A first candidate covering the whole host is a hit without a request.
    listWholeHost(kMalware, 1, "host.example/");
    EXPECT_EQ(gdb.isFraudURL("http://host.example/a.html", true, &outUrl, &outList), 1);
    EXPECT_EQ(outUrl, "host.example/a.htm");  // the matched expression without its last byte
    EXPECT_EQ(outList, kMalware);
    EXPECT_EQ(gdb.isFraudURL("http://host.example/", true, &outUrl, &outList), 1);
    EXPECT_EQ(outUrl, "host.example");
    EXPECT_EQ(sb.gethashCount(), 0u);

    // All prefixes travel in one request: their length, their byte count, then the bytes.
    gdb.parseSecondaryResponse(
        kMalware, chunkData("a", 2, 4,
                            encodeAddBody({{hostKeyOf("mix.example/"),
                                            {digestPrefix("mix.example/a/b.html"), digestPrefix("mix.example/a/")}}})));
    EXPECT_EQ(gdb.isFraudURL("http://mix.example/a/b.html", true), 0);
    ASSERT_EQ(sb.gethashCount(), 1u);
    const std::string body = sb.gethashBodies()[0];
    ASSERT_EQ(body.size(), 4u + 8u);
    EXPECT_EQ(body.substr(0, 4), "4:8\n");
    EXPECT_NE(body.find(digestPrefix("mix.example/a/b.html"), 4), std::string::npos);
    EXPECT_NE(body.find(digestPrefix("mix.example/a/"), 4), std::string::npos);
}

TEST_F(ConfirmationTest, LookupApiAndTheLazyCheck)
{
    sb.setLookupListed("http://evil.example/bad.html");
    EXPECT_TRUE(GoogleDB::lookupFraudURL("http://EVIL.example/bad.html"));
    EXPECT_EQ(sb.lookupBodies().back(), "1\nhttp://evil.example/bad.html");
    EXPECT_FALSE(GoogleDB::lookupFraudURL("http://evil.example/good.html"));  // 204
    size_t asked = sb.lookupCount();
    EXPECT_FALSE(GoogleDB::lookupFraudURL("http://["));  // canonicalises to ""
    EXPECT_EQ(sb.lookupCount(), asked);

    // The lazy check asks the Lookup API only for a host whose key is in the host-key files.
    writeKeyFiles({"evil.example/"});
    EXPECT_TRUE(gdb.isLazyFraudURL("http://evil.example/bad.html"));
    EXPECT_FALSE(gdb.isLazyFraudURL("http://evil.example/good.html"));
    asked = sb.lookupCount();
    EXPECT_FALSE(gdb.isLazyFraudURL("http://clean.example/bad.html"));
    EXPECT_EQ(sb.lookupCount(), asked);

    // A peer that the CA bundle does not vouch for is no answer.
    tavtest::ScopedEnv otherCa("TAV_CA_BUNDLE", tavtest::TestCa::get().otherCaCert);
    EXPECT_FALSE(GoogleDB::lookupFraudURL("http://evil.example/bad.html"));
}

// An HTTP error answer is no answer, whatever its body holds.
TEST_F(ConfirmationTest, ErrorAnswersAreNoAnswer)
{
    sb.setLookupListed("http://evil.example/bad.html");
    struct Case {
        int status;
        std::string body;
    } cases[] = {
        {403, "403 Forbidden: API key not valid"},
        {503, "<html><body>Service Unavailable: quota exceeded</body></html>"},
    };
    for (const Case& c : cases) {
        sb.setErrorAnswer("/safebrowsing/api/lookup", c.status, c.body);
        const size_t asked = sb.lookupCount();
        EXPECT_FALSE(GoogleDB::lookupFraudURL("http://clean.example/")) << c.status;
        EXPECT_FALSE(GoogleDB::lookupFraudURL("http://evil.example/bad.html")) << c.status;
        EXPECT_EQ(sb.lookupCount(), asked + 2) << c.status;
    }
    sb.setErrorAnswer("/safebrowsing/api/lookup", 0, "");
    EXPECT_TRUE(GoogleDB::lookupFraudURL("http://evil.example/bad.html"));

    // A full-hash request answered 503, even with a body that reads as a confirming entry, stores
    // nothing and confirms nothing; the next lookup asks again.
    list(kMalware, 1, "evil.example/", "evil.example/bad.html");
    sb.setErrorAnswer("/safebrowsing/gethash", 503, fullHashEntry(kMalware, 1, fullHashOf("evil.example/bad.html")));
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true, &outUrl, &outList), 0);
    EXPECT_EQ(outUrl, "before");
    EXPECT_EQ(outList, "before");
    EXPECT_EQ(sb.gethashCount(), 1u);
    EXPECT_TRUE(gdb.getFullHashes(kMalware, 1).empty());
    sb.setErrorAnswer("/safebrowsing/gethash", 0, "");
    sb.addFullHash(kMalware, 1, fullHashOf("evil.example/bad.html"));
    EXPECT_EQ(gdb.isFraudURL("http://evil.example/bad.html", true), 1);
    EXPECT_EQ(sb.gethashCount(), 2u);
}

TEST(FullHashAnswer, Reader)
{
    struct Case {
        std::string answer;
        std::vector<std::string> records;  // "list:num:length"
    } cases[] = {
        {"", {}},
        {"\n\nl:1:3\nabc\nl:2:1\n\n", {"l:1:3", "l:2:1"}},  // data may hold LF
        {"l:1:3\nab", {}},
        {"l:1:2\nab"
         "e:pleaserekey\nl:2:2\nab",
         {"l:1:2"}},
        {"l:1:0\nl:2:1\nz", {"l:1:0", "l:2:1"}},
        {"l:4294967295:4294967295\nz", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        GoogleDB::readFullHashAnswer(c.answer, [&](const GoogleDB::ChunkEntry& r) {
            got.push_back(r.list + ":" + std::to_string(static_cast<unsigned>(r.num)) + ":" +
                          std::to_string(r.prefix.size()));
        });
        EXPECT_EQ(got, c.records) << c.answer;
    }
}
