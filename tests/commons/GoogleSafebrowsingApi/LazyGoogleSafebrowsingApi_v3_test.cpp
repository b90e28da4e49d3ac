/*
 * Tests how a hash-prefix checker turns a URL into a verdict, first its answer parser alone and
 * then the whole path against a local service. On that path a URL is canonicalized, its
 * expressions are hashed, and their four-byte prefixes are looked up in the stored blob. A hit
 * leads to a request for full hashes, and the verdict goes into _urlCache under the canonical URL.
 * Request counts and the cache, besides the verdict, show which steps ran.
 */
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi_v3.h"

#include "commons/Digest.h"
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "support/HttpServer.h"
#include "support/KeyBlobs.h"
#include "support/SafeBrowsingV3Service.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;
using tavtest::SafeBrowsingV3Service;

std::string hash32(char fill)
{
    return std::string(32, fill);
}

// The explicit size keeps zero bytes, where a string built from the bare pointer would end at the
// first one.
std::string bytes(const char* data, size_t size)
{
    return std::string(data, size);
}

class ParseFullHashesAnswer : public testing::Test {
protected:
    boost::mutex mutex;
    LazyGoogleSafebrowsingApi_v3 checker{0, &mutex};
};

TEST_F(ParseFullHashesAnswer, Blocks)
{
    const std::string a = hash32('a'), b = hash32('b'), c = hash32('c');
    // Hashes whose bytes hold a line feed, a blank and a tab are read whole.
    const std::string awkward = std::string("\n \t") + std::string(29, '\n');
    // An answer is a lifetime line, then blocks of a list:size:count header and size times count
    // raw bytes. With :m a length line and that many bytes follow for each hash: 4 covers m, line
    // feed, tab and blank, and 2 covers two line feeds. A cut keeps the hashes already read: 63
    // bytes for two hashes of 32 give the first. A count of 1000 gives none, not even the whole
    // hash that is there.
    struct {
        const char* name;
        std::string answer;
        Strings hashes;
    } cases[] = {
        {"one block", "600\ngoog-malware-shavar:32:1\n" + a, {a}},
        {"two blocks in order",
         "600\ngoog-malware-shavar:32:2\n" + a + b + "googpub-phish-shavar:32:1\n" + c,
         {a, b, c}},
        {"whitespace inside a hash",
         "600\ngoog-malware-shavar:32:1\n" + awkward + "googpub-phish-shavar:32:1\n" + c,
         {awkward, c}},
        {"metadata skipped",
         "600\ngoog-malware-shavar:32:2:m\n" + a + b + "4\nm\n\t 2\n\n\ngoogpub-phish-shavar:32:1\n" + c,
         {a, b, c}},
        {"other hash size", "600\nlist:4:2\nabcdWXYZ", {"abcd", "WXYZ"}},
        {"only the cache lifetime", "600\n", {}},
        {"empty answer", "", {}},
        {"count larger than the answer", "600\nlist:32:1000\n" + a, {}},
        {"negative count", "600\nlist:32:-1\n" + a, {}},
        {"cut inside the hash data", "600\nlist:32:2\n" + a + b.substr(0, 31), {a}},
        {"cut inside the second block", "600\nlist:32:1\n" + a + "list:32:1\n" + b.substr(0, 5), {a}},
        {"negative metadata length", "600\nlist:32:1:m\n" + a + "-3\nabc" + "list:32:1\n" + b, {a}},
        {"metadata longer than the rest", "600\nlist:32:1:m\n" + a + "10\nabc", {a}},
        {"metadata length not a number", "600\nlist:32:1:m\n" + a + "x\nabc", {a}},
        {"header without numbers", "600\nlist\n" + std::string("list:32:1\n") + a, {a}},
        {"hash size of no bytes adds nothing", "600\nlist:0:5\nlist:32:1\n" + a, {a}},
        {"negative hash size counts as no bytes", "600\nlist:-32:1\nlist:4:1\nabcd", {"abcd"}},
        {"hash size beyond any answer", "600\nlist:99999999999999999999999:1\n" + a, {}},
        {"header at the very end", "600\nlist:4:1", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checker.parseFullHashesAnswer(c.answer), c.hashes) << c.name;
    }
}

using tavtest::prefixBlob;

class LazyV3Service : public testing::Test {
protected:
    // The environment is built from the service, so the service has to be declared first; both
    // outlive the checker, since members are destroyed in reverse order.
    SafeBrowsingV3Service service;
    SafeBrowsingV3Service::Environment environment{service};
    boost::mutex mutex;
    LazyGoogleSafebrowsingApi_v3 checker{0, &mutex};
};

TEST_F(LazyV3Service, FullHashRequestCarriesKeyAndRawPrefix)
{
    service.listExpression("goog-malware-shavar", "evil.example/");
    const std::string full = sha256sum("evil.example/");
    const std::string prefix = bytes("\x00\n \x01", 4);  // zero byte and line feed travel whole
    service.listFullHash("googpub-phish-shavar", prefix + std::string(28, 'z'));

    EXPECT_EQ(checker.fullHashes(full.substr(0, 4)), Strings{full});
    EXPECT_EQ(checker.fullHashes(prefix), Strings{prefix + std::string(28, 'z')});

    const std::vector<tavtest::HttpRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target(), std::string("/safebrowsing/gethash?client=api&key=") +
                                        SafeBrowsingV3Service::Environment::apiKey() + "&appver=1.5.2&pver=3.0");
    EXPECT_EQ(requests[0].body, "4:4\n" + full.substr(0, 4));
    EXPECT_EQ(requests[1].body, std::string("4:4\n") + prefix);
}

TEST_F(LazyV3Service, FullHashesWithMetadataAndFromBothLists)
{
    service.setWithMetadata(true);
    const std::string one = std::string("PREF") + std::string(28, '1');
    const std::string two = std::string("PREF") + std::string(28, '2');
    const std::string three = std::string("PREF") + std::string(28, '3');
    service.listFullHash("goog-malware-shavar", one);
    service.listFullHash("goog-malware-shavar", two);
    service.listFullHash("googpub-phish-shavar", three);
    EXPECT_EQ(checker.fullHashes("PREF"), (Strings{one, two, three}));
}

// Nothing listed, an answer that is not HTTP and a closed port all give an empty list and no
// exception, so a caller can't tell them apart.
TEST_F(LazyV3Service, FailedOrEmptyRequestGivesNoHash)
{
    EXPECT_EQ(checker.fullHashes("abcd"), Strings{});  // 204: nothing listed

    tavtest::HttpResponse garbage;
    garbage.raw = std::string("not http at all");
    service.answerAlways(garbage);
    EXPECT_EQ(checker.fullHashes("abcd"), Strings{});

    tavtest::ScopedEnv unreachable("TAV_SB_V3_HOST", "127.0.0.1:" + std::to_string(tavtest::closedPort()));
    EXPECT_EQ(checker.fullHashes("abcd"), Strings{});
}

TEST_F(LazyV3Service, ServerWithCertificateForAnotherHostIsRefused)
{
    tavtest::HttpServer wrongHost(
        [](const tavtest::HttpRequest&) {
            tavtest::HttpResponse r;
            // This body would parse to the hash abcd, so an empty result can't come from its
            // content.
            r.body = "600\nlist:4:1\nabcd";
            return r;
        },
        tavtest::HttpServer::Https, tavtest::HttpServer::WrongHost);
    tavtest::ScopedEnv host("TAV_SB_V3_HOST", wrongHost.hostPort());
    EXPECT_EQ(checker.fullHashes("abcd"), Strings{});
    // The connection ends before a request is delivered, so the key in the target doesn't reach
    // this server.
    EXPECT_EQ(wrongHost.requestCount(), 0u);
}

TEST_F(LazyV3Service, ListedUrlIsConfirmedOnceAndCachedByCanonicalUrl)
{
    service.listExpression("goog-malware-shavar", "evil.example/bad/");
    checker.setDBFileData(0, prefixBlob({"evil.example/bad/"}));

    EXPECT_TRUE(checker.isLazyFraudURL("http://evil.example/bad/page.html"));
    // The URL also yields evil.example/bad/page.html and evil.example/, but their prefixes are not
    // in the blob and so are not asked for.
    EXPECT_EQ(service.prefixesAsked(), Strings{sha256sum_truncated("evil.example/bad/", 4)});
    // Another text of the same URL: one cache entry, no second request.
    EXPECT_TRUE(checker.isLazyFraudURL("http://EVIL.example:80/bad/./page.html#top"));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(checker._urlCache.size(), 1u);
    EXPECT_EQ(checker._urlCache.count(canonicalizeURL("http://evil.example/bad/page.html")), 1u);
}

// Without a blob hit nothing is cached, so the same URL is searched again on the next call and can
// meet a newer blob.
TEST_F(LazyV3Service, PrefixNotInBlobsAsksNothing)
{
    service.listExpression("goog-malware-shavar", "evil.example/");
    checker.setDBFileData(0, prefixBlob({"other.example/"}));
    EXPECT_FALSE(checker.isLazyFraudURL("http://evil.example/"));
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(checker._urlCache.empty());
}

// The false verdict outlives the failure: once the service answers again and lists the URL, the
// cache still says false and no request is made.
TEST_F(LazyV3Service, FailedRequestIsCachedAsFalse)
{
    checker.setDBFileData(0, prefixBlob({"evil.example/"}));
    tavtest::HttpResponse garbage;
    garbage.raw = std::string("");
    service.answerAlways(garbage);
    EXPECT_FALSE(checker.isLazyFraudURL("http://evil.example/"));
    EXPECT_EQ(service.requestCount(), 1u);

    // Also sets the request count back from 1 to 0, so the last check counts the second lookup
    // alone.
    service.reset();
    service.listExpression("goog-malware-shavar", "evil.example/");
    EXPECT_FALSE(checker.isLazyFraudURL("http://EVIL.EXAMPLE/"));  // same canonical URL
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(LazyV3Service, SecondPrefixHitOfAUrlIsAnsweredFromTheCache)
{
    // Both expressions of the URL are in the blobs; the service lists a hash with the first
    // expression's prefix that is not its full hash, and the second expression's full hash.
    const std::string first = "a.evil.example/", second = "evil.example/";
    // This hash shares 4 bytes with the first expression and differs in the other 28, so it causes
    // a request and then fails the full comparison.
    service.listFullHash("goog-malware-shavar", sha256sum_truncated(first, 4) + std::string(28, 'x'));
    service.listExpression("goog-malware-shavar", second);
    checker.setDBFileData(0, prefixBlob({first, second}));

    // The first hit stores false for the whole URL and the second hit reads that entry, so the
    // listed second expression is not asked about.
    EXPECT_FALSE(checker.isLazyFraudURL("http://a.evil.example/"));
    EXPECT_EQ(service.prefixesAsked(), Strings{sha256sum_truncated(first, 4)});
}

// The blob is loaded so that a search could run, but the unclosed bracket makes the URL parsing
// throw first.
TEST_F(LazyV3Service, UnparsableUrlRaisesBeforeAnySearch)
{
    checker.setDBFileData(0, prefixBlob({"evil.example/"}));
    try {
        checker.isLazyFraudURL("http://[::1/");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "host_from_url(): Can't create SoupURI");
    }
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_TRUE(checker._urlCache.empty());
}

}  // namespace
