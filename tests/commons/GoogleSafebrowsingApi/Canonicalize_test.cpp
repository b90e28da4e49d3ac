#include "commons/GoogleSafebrowsingApi/Canonicalize.h"

#include "commons/UrlUtils.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* input;
    const char* canonical;
};

class CanonicalizeURL : public testing::TestWithParam<UrlCase> {};

TEST_P(CanonicalizeURL, GivesTheCanonicalForm)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(canonicalizeURL(c.input), c.canonical) << "input: " << c.input;
    // A canonical URL stays what it is.
    EXPECT_EQ(canonicalizeURL(c.canonical), c.canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanonicalizeURL,
    testing::Values(
        UrlCase{"a.b/x", "http://a.b/x"}, UrlCase{"http://www.ex\tam\nple.com/p\ra\tth", "http://www.example.com/path"},
        UrlCase{"http://host/%2541", "http://host/A"}, UrlCase{"http://host/%25", "http://host/%25"},
        UrlCase{"http://host/%25%32%35", "http://host/%25"}, UrlCase{"http://...a..b...c.../", "http://a.b.c/"},
        UrlCase{"http://WWW.Example.COM/", "http://www.example.com/"},
        UrlCase{"http://b\xC3\xBC"
                "cher.de/",
                "http://xn--bcher-kva.de/"},
        // A host that is not UTF-8 is not converted: letters lowered, dots normalised, bytes escaped.
        UrlCase{"http://\x01\x80.com/", "http://%01%80.com/"},
        UrlCase{"http://..A\xFF\xFE..COM./x", "http://a%FF%FE.com/x"},
        UrlCase{"http://B\xC3\xBC"
                "cher.\x80.DE/",
                "http://b%C3%BCcher.%80.de/"},
        UrlCase{"http://1.2.3.4/", "http://1.2.3.4/"}, UrlCase{"http://0x7f.1/", "http://127.0.0.1/"},
        UrlCase{"http://3279880203/blah", "http://195.127.0.11/blah"},
        UrlCase{"http://[2001:DB8:0:0::1]/", "http://[2001:db8::1]/"}, UrlCase{"http://a.com:80/", "http://a.com/"},
        UrlCase{"https://a.com:443/", "https://a.com/"}, UrlCase{"http://a.com:8080/", "http://a.com:8080/"},
        UrlCase{"https://a.com:80/", "https://a.com:80/"},
        UrlCase{"http://user:pass@a.com/", "http://user:pass@a.com/"},
        UrlCase{"http://user@a.com/", "http://user@a.com/"}, UrlCase{"http://a.com/?", "http://a.com/?"},
        UrlCase{"http://a.com/x#frag", "http://a.com/x"}, UrlCase{"http://a.com/a b", "http://a.com/a%20b"},
        UrlCase{"http://a.com/%C3", "http://a.com/%C3"}, UrlCase{"http://a.com/\xC3", "http://a.com/%C3"},
        UrlCase{"http://a.com/?q=%2523", "http://a.com/?q=%23"}, UrlCase{"http://a.com/x%00y", "http://a.com/x"},
        UrlCase{"http://a.com/a/./b/../c/", "http://a.com/a/c/"}, UrlCase{"http://a.com//b///c", "http://a.com/b/c"},
        UrlCase{"http://a.com", "http://a.com/"}));

// Unescaping may produce bytes that end a user name, password or host, or a "?" that ends the path;
// the canonical URL must still parse into the same parts, so canonicalising it again changes nothing.
INSTANTIATE_TEST_SUITE_P(
    PartsThatWouldReparseDifferently, CanonicalizeURL,
    testing::Values(UrlCase{"http://u%40x:p%3Aq@a.com/", "http://u%40x:p%3Aq@a.com/"},
                    UrlCase{"http://a%3Ab.com/", "http://a%3Ab.com/"},
                    UrlCase{"http://a%2Fb.com/", "http://a%2Fb.com/"}, UrlCase{"http://%5B1%5D/", "http://%5B1%5D/"},
                    UrlCase{"http://a.com/x/..%3Fy", "http://a.com/?y"},
                    UrlCase{"http://a.com/%252E%252E/b", "http://a.com/b"},
                    UrlCase{"http://%EF%BC%91.2.3.4/", "http://1.2.3.4/"},
                    UrlCase{"http://%EF%BC%85%EF%BC%98%EF%BC%90.com/", "http://%80.com/"},  // full-width "%80"
                    UrlCase{"mailto:A@B.com", "mailto://A@b.com"}, UrlCase{"https:", "https:///"}));

TEST(CanonicalizeURLFailure, UnparsableTextGivesEmpty)
{
    EXPECT_EQ(canonicalizeURL("http://a.com:x/"), "");
    EXPECT_EQ(canonicalizeURL("http://[::1/"), "");
    EXPECT_EQ(canonicalizeURL("://a"), "");
}

TEST(CanonicalizeURLOutput, HoldsOnlyPrintableAsciiAndUpperCaseEscapes)
{
    std::string input = "http://a.com/";
    for (int b = 1; b < 256; ++b) {
        input += static_cast<char>(b);
    }
    const std::string canonical = canonicalizeURL(input);
    ASSERT_FALSE(canonical.empty());
    for (size_t i = 0; i < canonical.size(); ++i) {
        const unsigned char c = canonical[i];
        ASSERT_GT(c, 0x20) << i;
        ASSERT_LT(c, 0x7F) << i;
        if (c == '%') {
            ASSERT_LT(i + 2, canonical.size());
            EXPECT_TRUE(isxdigit(canonical[i + 1]) && !islower(canonical[i + 1]));
            EXPECT_TRUE(isxdigit(canonical[i + 2]) && !islower(canonical[i + 2]));
        }
    }
    EXPECT_EQ(canonical.find('#'), std::string::npos);
}

// An ASCII host is lowered without the IDNA call; the result must be the one the call gives.
TEST(CanonicalizeURLHost, AsciiHostAsTheIdnaConversionGivesIt)
{
    const std::string longLabel(70, 'Q');
    for (const std::string& host :
         std::vector<std::string>{"WWW.Example.COM", "XN--BCHER-KVA.DE", "xn--bcher-kva.de", "a_b-c.d", "-a-.b",
                                  "x--y.z", longLabel + ".com", "a!$&'()*+,;=b.c"}) {
        EXPECT_EQ(canonicalizeURL("http://" + host + "/"), "http://" + hostname_to_ascii(host) + "/") << host;
    }
}

TEST(IsTabOrCrOrLf, OnlyTheThreeControlBytes)
{
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(isTabOrCrOrLf(static_cast<char>(b)), b == 0x09 || b == 0x0A || b == 0x0D) << b;
    }
}

TEST(RepeatedlyUnescape, DecodesUntilTheTextStandsStill)
{
    EXPECT_EQ(repeatedlyUnescape("%252541"), "A");
    EXPECT_EQ(repeatedlyUnescape("plain"), "plain");
    EXPECT_EQ(repeatedlyUnescape("%zz%"), "%zz%");
    EXPECT_EQ(repeatedlyUnescape("ab%2500cd"), "ab");  // a decoded zero byte ends the text
}

TEST(CanonicalizeIP, RewritesNumericHostsOnly)
{
    struct {
        const char* host;
        bool numeric;
        const char* after;
    } cases[] = {
        {"1.2.3.4", true, "1.2.3.4"},
        {"1.2", true, "1.0.0.2"},
        {"0x7f.0.0.1", true, "127.0.0.1"},
        {"2001:DB8::0:1", true, "[2001:db8::1]"},
        {"::ffff:1.2.3.4", true, "[::ffff:1.2.3.4]"},
        {"example.com", false, "example.com"},
        {"1.2.3.4.5", false, "1.2.3.4.5"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string host = c.host;
        EXPECT_EQ(canonicalizeIP(host), c.numeric) << c.host;
        EXPECT_EQ(host, c.after);
    }
}

TEST(CanonicalizePath, ResolvesSegments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/./b/../c/", "/a/c/"},  {"/a/b/..", "/a"}, {"/../a", "/../a"},
        {"/a/../../b", "/../b"},    {"/", "/"},        {"//", "//"},
        {"/a//b", "/a/b"},          {"", ""},          {"a/b/", "a/b/"},
        {"/a/b/c/../../d", "/a/d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicalizePath(c.first), c.second) << c.first;
    }
}

}  // namespace
