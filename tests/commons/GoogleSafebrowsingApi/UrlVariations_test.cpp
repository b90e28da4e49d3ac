/*
 * Tests three text functions: one expands a URL into host and path expressions without the scheme,
 * one expands a list of numbers and ranges, and one reads integers up to the first word that is
 * none. The order of the results is checked as well as their content. The first raises
 * std::runtime_error for a URL it can't parse, while the second throws a plain std::string, which
 * a handler for std::exception doesn't catch.
 */
#include "commons/GoogleSafebrowsingApi/UrlVariations.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

TEST(GetUrlVariations, HostPartsOuterPathPartsInner)
{
    EXPECT_EQ(get_url_variations("http://a.b.c/1/2.html?param=1"),
              (Strings{"a.b.c/1/2.html?param=1", "a.b.c/1/2.html", "a.b.c/1/", "a.b.c/", "b.c/1/2.html?param=1",
                       "b.c/1/2.html", "b.c/1/", "b.c/"}));
}

// The host parts are read off the expressions with the root path part "".
TEST(GetUrlVariations, HostParts)
{
    // A host gives itself and then its last five labels down to the last two, so with seven labels
    // the six-label form is skipped. An address gives itself alone, and a host without a dot gives
    // nothing, even with a path.
    struct {
        const char* url;
        Strings hosts;
    } cases[] = {
        {"http://a.b.c.d.e.f.g/", {"a.b.c.d.e.f.g/", "c.d.e.f.g/", "d.e.f.g/", "e.f.g/", "f.g/"}},
        {"http://a.b.c.d.e.f/", {"a.b.c.d.e.f/", "b.c.d.e.f/", "c.d.e.f/", "d.e.f/", "e.f/"}},
        {"http://a.b.c.d.e/", {"a.b.c.d.e/", "b.c.d.e/", "c.d.e/", "d.e/"}},
        {"http://a.b/", {"a.b/"}},
        {"http://1.2.3.4/", {"1.2.3.4/"}},
        {"http://[2001:db8::1]/", {"2001:db8::1/"}},
        {"http://localhost/", {}},
        {"http://localhost/a/b?q", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_url_variations(c.url), c.hosts) << c.url;
    }
}

TEST(GetUrlVariations, PathParts)
{
    // Beside the path with and without its query, the root and at most three leading directories
    // are used, so 1/2/3/4/ is missing from the first case.
    struct {
        const char* url;
        Strings paths;
    } cases[] = {
        {"http://a.b/1/2/3/4/5.html", {"1/2/3/4/5.html", "1/2/3/", "1/2/", "1/", ""}},
        {"http://a.b/1/2/3/4.html?q", {"1/2/3/4.html", "1/2/3/4.html?q", "1/2/3/", "1/2/", "1/", ""}},
        {"http://a.b/1/2/3.html?q", {"1/2/3.html?q", "1/2/3.html", "1/2/", "1/", ""}},
        {"http://a.b/1/2/3.html", {"1/2/3.html", "1/2/", "1/", ""}},
        {"http://a.b/1/2/", {"1/2/", "1/", ""}},
        {"http://a.b/?q", {"?q", ""}},
        {"http://a.b/", {""}},
    };
    for (const auto& c : cases) {
        Strings expected;
        for (const std::string& p : c.paths) {
            // a.b has a single host part, so the result is the path list alone.
            expected.push_back("a.b/" + p);
        }
        EXPECT_EQ(get_url_variations(c.url), expected) << c.url;
    }
}

TEST(GetUrlVariations, AtMostThirtyExpressions)
{
    // Five host parts times six path parts: with query, without, 1/2/3/, 1/2/, 1/ and the root.
    EXPECT_EQ(get_url_variations("http://a.b.c.d.e.f.g/1/2/3/4/5?q").size(), 30u);
}

TEST(GetUrlVariations, UnparsableUrlRaisesHostFromUrlError)
{
    try {
        get_url_variations("");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "host_from_url(): Can't create SoupURI");
    }
}

TEST(ChunknumsToVector, ExpandsRangesInListOrder)
{
    // A range is counted out as numbers, which drops leading zeros. A missing bound leaves the
    // other one, a falling range gives nothing, and repeats are kept. The last case ends at the
    // largest 32-bit unsigned value, where a 32-bit counter tested with <= would wrap and not
    // stop.
    struct {
        const char* list;
        Strings numbers;
    } cases[] = {
        {"1-3,7", {"1", "2", "3", "7"}},
        {"5-3", {}},
        {",,,", {}},
        {"", {}},
        {"7-,-8,9", {"7", "8", "9"}},
        {"03-05", {"3", "4", "5"}},
        {"9,1-2,1", {"9", "1", "2", "1"}},
        {"x", {"x"}},
        {"4294967294-4294967295", {"4294967294", "4294967295"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chunknums_to_vector(c.list), c.numbers) << c.list;
    }
}

TEST(ChunknumsToVector, PieceThatIsNoRangeThrowsText)
{
    for (const std::string list : {"1-2-3", "4,1-2-3"}) {
        try {
            chunknums_to_vector(list);
            FAIL() << "no exception for " << list;
        } catch (const std::string& text) {
            EXPECT_EQ(text, "Not a range 1-2-3\nin " + list);
        }
    }
    try {
        chunknums_to_vector("4,-");
        FAIL() << "no exception";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Not a range -\nin 4,-");
    }
}

TEST(ChunknumsToVector, BoundThatIsNoNumberThrowsWhatTheReaderThrows)
{
    EXPECT_THROW(chunknums_to_vector("1-2a"), std::string);
}

TEST(ParseGsbMultifileScheme, ReadsIntegersUntilTheFirstThatIsNone)
{
    // 99999999999 doesn't fit an int, so reading stops there and 8 is not reached.
    struct {
        const char* text;
        std::vector<int> values;
    } cases[] = {
        {"1 2 x 3", {1, 2}},
        {"", {}},
        {" -4\t5\n", {-4, 5}},
        {"7 99999999999 8", {7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_gsb_multifile_scheme(c.text), c.values) << c.text;
    }
}

}  // namespace
