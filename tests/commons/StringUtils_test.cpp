#include "commons/StringUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <stdexcept>

using Pieces = std::vector<std::string>;

TEST(ExplodeTest, SplitsAtEveryDelimiterByte)
{
    struct Case {
        std::string delimiters, text;
        unsigned int limit;
        bool keep;
        Pieces expected;
    } cases[] = {
        {",", "a,,b,", 0, false, {"a", "b"}},
        {",", "", 0, false, {}},
        {",;", ",;,;", 0, false, {}},
        {":", "n:30:x", 2, false, {"n", "30:x"}},
        {":", ":a:b", 2, false, {"a:b"}},  // the leading delimiter is counted
        {":", "a:b:c", 1, false, {"a:b:c"}},
        {":", "a::b:c", 3, false, {"a", "b:c"}},  // the empty piece's delimiter counts too
        {"/", "/1/2.html", 0, true, {"1/", "2.html"}},
        {", ", "a, b", 0, true, {"a, ", "b"}},  // the whole set, after every piece a delimiter ended
        {", ", "a,b,", 0, true, {"a, ", "b, "}},
        {std::string("\0", 1), std::string("x\0y", 3), 0, false, {"x", "y"}},
        {",", std::string("a\0b,c", 5), 0, false, {std::string("a\0b", 3), "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(explode(c.delimiters, c.text, c.limit, c.keep), c.expected) << "text " << c.text;
    }
}

TEST(ExplodeTest, ShortFormsMatchTheFullForm)
{
    EXPECT_EQ(explode(",", "a,b"), (Pieces{"a", "b"}));
    EXPECT_EQ(explode(",", "a,b", true), (Pieces{"a,", "b"}));
    EXPECT_EQ(explode(',', ",a,,b"), (Pieces{"a", "b"}));
    EXPECT_EQ(explode(":", "a:b:c", 2), (Pieces{"a", "b:c"}));
}

TEST(ImplodeTest, JoinsWithGlue)
{
    EXPECT_EQ(implode(",", {}), "");
    EXPECT_EQ(implode(",", {"a"}), "a");
    EXPECT_EQ(implode(", ", {"a", "", "c"}), "a, , c");
    EXPECT_EQ(implode(",", explode(",", "1,2,3")), "1,2,3");
}

TEST(NumberTextTest, WritesDecimal)
{
    EXPECT_EQ(inttostr<int>(-42), "-42");
    EXPECT_EQ(inttostr<int>(INT_MIN), "-2147483648");
    EXPECT_EQ(inttostr<unsigned int>(4294967295u), "4294967295");
    EXPECT_EQ(to_string<int>(0), "0");
    EXPECT_EQ(to_string<unsigned int>(7u), "7");
}

TEST(NumberTextTest, FromStringReadsTheLeadingNumber)
{
    struct Case {
        std::string text;
        int expected;
    } cases[] = {{"12abc", 12}, {"  -7 words", -7}, {"+5", 5}, {"2147483647", 2147483647}, {"\t\n3", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(from_string<int>(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(from_string<unsigned int>("4294967295"), 4294967295u);

    for (const std::string bad : {"", "   ", "abc", "-", "2147483648", "-2147483649"}) {
        try {
            from_string<int>(bad);
            ADD_FAILURE() << "no throw for '" << bad << "'";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "ERROR: from_string(): can't interpret the string");
        }
    }
    EXPECT_EQ(from_string<unsigned int>(" -0"), 0u);
    for (const std::string bad : {"4294967296", "-1", "  -4294967295", ""}) {
        EXPECT_THROW(from_string<unsigned int>(bad), std::logic_error) << bad;
    }
}

TEST(NumberTextTest, StrtointAndHextodecNeverThrow)
{
    EXPECT_EQ(strtoint(" 42x"), 42);
    EXPECT_EQ(strtoint("x"), 0);
    EXPECT_EQ(strtoint(""), 0);
    EXPECT_EQ(strtoint("99999999999"), INT_MAX);
    EXPECT_EQ(strtoint("-99999999999"), INT_MIN);
    EXPECT_EQ(hextodec("fF"), 255u);
    EXPECT_EQ(hextodec("1aZ"), 26u);
    EXPECT_EQ(hextodec("zz"), 0u);
}

TEST(NumberTextTest, StrictUnsignedReader)
{
    EXPECT_EQ(string_to_unsigned_int("0"), 0u);
    EXPECT_EQ(string_to_unsigned_int("4294967295"), 4294967295u);
    EXPECT_EQ(string_to_unsigned_int("4294967296"), 0u);  // modulo 2^32, no overflow check
    EXPECT_EQ(string_to_unsigned_int("007"), 7u);

    try {
        string_to_unsigned_int("");
        ADD_FAILURE() << "no throw";
    } catch (const char* message) {
        EXPECT_STREQ(message, "Empty string in string_to_unsigned_int");
    }
    for (const std::string bad : {"12a", "a12", " 1", "-1"}) {
        try {
            string_to_unsigned_int(bad);
            ADD_FAILURE() << "no throw for " << bad;
        } catch (const std::string& message) {
            const char offending = bad == "12a" ? 'a' : bad[0];
            EXPECT_EQ(message, std::string("Not a number: ") + offending + " in string_to_unsigned_int\nstr: " + bad);
        }
    }
}

TEST(NumberTextTest, DigitChecks)
{
    EXPECT_FALSE(is_unsigned_int(""));
    EXPECT_TRUE(is_unsigned_int("007"));
    EXPECT_FALSE(is_unsigned_int("-1"));
    EXPECT_FALSE(is_unsigned_int(std::string("1\0", 2)));
    EXPECT_EQ(chartoint('7'), 7);
    EXPECT_EQ(chartoint(' '), 0);
    EXPECT_EQ(chartoint('x'), 0);
}

TEST(HexTest, Digits)
{
    for (int v = 0; v < 16; ++v) {
        const char lower = "0123456789abcdef"[v];
        const char upper = "0123456789ABCDEF"[v];
        EXPECT_EQ(inttohexdigit(v, false), lower);
        EXPECT_EQ(inttohexdigit(v, true), upper);
        EXPECT_EQ(int_to_hex_char(v), lower);
        EXPECT_EQ(hexdigittoint(lower), v);
        EXPECT_EQ(hexdigittoint(upper), v);
    }
    for (char c : {'g', 'G', ' ', '/', ':', '@', '`', '\0', '\xff'}) {
        EXPECT_EQ(hexdigittoint(c), -1) << int(c);
    }
    for (int bad : {16, -1, INT_MIN}) {
        try {
            int_to_hex_char(bad);
            ADD_FAILURE() << "no throw for " << bad;
        } catch (const std::string& message) {
            EXPECT_EQ(message,
                      "Can't be represented with single hex digit (must by >=0 and <=15): " + std::to_string(bad));
        }
    }
    EXPECT_EQ(charToHex('\xab', true), "AB");
    EXPECT_EQ(charToHex('\x0f', false), "0f");
}

TEST(HexTest, HexTexts)
{
    const std::string bytes("\xab\x00\x7f\x80", 4);
    EXPECT_EQ(strtohex(bytes), "ab007f80");
    EXPECT_EQ(string_to_hex_string(bytes), "ab007f80");
    EXPECT_EQ(strtohex(""), "");
    EXPECT_EQ(string_to_hex_string(""), "");
}

TEST(HexTest, DumpLinesOfTwenty)
{
    EXPECT_EQ(hex_dump(""), "");
    EXPECT_EQ(hex_dump(std::string("0 \x00\x7f\x80", 5)), " 30 20 00 7f 80");

    const std::string line =
        " 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 51 52 53 54"
        "    ABCDEFGHIJKLMNOPQRST <-- 0--19\n";
    EXPECT_EQ(hex_dump("ABCDEFGHIJKLMNOPQRST"), line);
    EXPECT_EQ(hex_dump("ABCDEFGHIJKLMNOPQRSTU"), line + " 55");
    // Space and the punctuation below "0" show as "."; "0" to 0x7F show as themselves.
    EXPECT_EQ(hex_dump(" !\"#$%&'()*+,-./0\x7f\x80\xff"),
              " 20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d 2e 2f 30 7f 80 ff"
              "    ................0\x7f.. <-- 0--19\n");

    std::string hexes;
    for (int i = 0; i < 20; ++i) {
        hexes += " 2e";
    }
    const std::string dots(20, '.');
    EXPECT_EQ(hex_dump(std::string(40, '.')),
              hexes + "    " + dots + " <-- 0--19\n" + hexes + "    " + dots + " <-- 20--39\n");
}

TEST(BigEndianTest, FoldsUnsignedBytes)
{
    EXPECT_EQ(binary_string_to_big_endian(""), 0u);
    EXPECT_EQ(binary_string_to_big_endian(std::string("\x00\x00\x01\x90", 4)), 400u);
    EXPECT_EQ(binary_string_to_big_endian(std::string("\x00\x00\x00\xc8", 4)), 200u);
    EXPECT_EQ(binary_string_to_big_endian("\xff\xff\xff\xff"), 4294967295u);
    EXPECT_EQ(binary_string_to_big_endian(std::string("\x01\x00\x00\x00\x02", 5)), 2u);  // last four bytes
}

TEST(VectorTest, ReverseAndUnique)
{
    EXPECT_EQ(vector_reverse({"a", "b", "c"}), (Pieces{"c", "b", "a"}));
    EXPECT_EQ(vector_reverse({}), Pieces{});
    EXPECT_EQ(vector_make_items_unique({"b", "a", "b", "", "a", ""}), (Pieces{"b", "a", ""}));
    EXPECT_EQ(vector_make_items_unique({std::string("a\0b", 3), std::string("a\0c", 3)}).size(), 2u);
}

TEST(VectorTest, Ranges)
{
    struct Case {
        Pieces in, out;
    } cases[] = {
        {{}, {}},
        {{"5"}, {"5"}},
        {{"1", "2", "3", "5", "7", "8"}, {"1-3", "5", "7-8"}},
        {{"3", "4", "1"}, {"3-4", "1"}},
        {{"1", "1"}, {"1", "1"}},
        {{"007", "8"}, {"007-8"}},  // items as written
        {{"4294967295", "0"}, {"4294967295-0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vector_make_ranges(c.in), c.out);
    }
    EXPECT_THROW(vector_make_ranges({"1", "2", "x"}), std::string);
    EXPECT_THROW(vector_make_ranges({"1", ""}), const char*);
}

TEST(ContainerTest, ReplacesTargetBytes)
{
    std::vector<unsigned char> target{9, 9, 9, 9, 9};
    change_container<std::string, std::vector<unsigned char>>(std::string("\x01\x00\xff", 3), target);
    EXPECT_EQ(target, (std::vector<unsigned char>{1, 0, 255}));
}

TEST(ShellQuoteTest, ShellReadsBackTheInput)
{
    EXPECT_EQ(escapeshellarg(""), "''");
    EXPECT_EQ(escapeshellarg("it's"), "'it'\\''s'");
    for (const std::string text : {"it's", "''", "a b $HOME `x` \"q\" \\ ;|&", "", "new\nline"}) {
        int status = -1;
        EXPECT_EQ(tavtest::commandOutput("printf %s " + escapeshellarg(text), status), text);
        EXPECT_EQ(status, 0);
    }
}
