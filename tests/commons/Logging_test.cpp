#include "commons/Logging.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <thread>

TEST(RecordLogTest, RecordLayout)
{
    struct Case {
        const char *a, *b, *c, *d;
        int number, nanoseconds;
        std::string line;
    } cases[] = {
        {"a", "b", "c", "d", 7, 1500000, "a;b;c;d;7;1.5\n"},
        {"a", "b", "c", "d", 7, 1234567, "a;b;c;d;7;1.23457\n"},
        {"a", "b", "c", "d", 7, 0, "a;b;c;d;7;0\n"},
        {"a", "b", "c", "d", 7, 1, "a;b;c;d;7;1e-06\n"},
        {"a", "b", "c", "d", 7, 1000, "a;b;c;d;7;0.001\n"},
        {"a", "b", "c", "d", 7, -2500000, "a;b;c;d;7;-2.5\n"},
        {"a", "b", "c", "d", 7, 999999999, "a;b;c;d;7;1000\n"},
        {"a", "b", "c", "d", 7, 2147483647, "a;b;c;d;7;2147.48\n"},
        {"", "", "", "", 0, 0, ";;;;0;0\n"},
        {"x;y", "line\nbreak", "c", "d", -12, 0, "x;y;line\nbreak;c;d;-12;0\n"},  // nothing is escaped
        {nullptr, "b", nullptr, "d", 1, 0, ";b;;d;1;0\n"},  // a script's nil: an empty field
    };
    for (const auto& c : cases) {
        tavtest::TempDir dir;
        tavtest::ScopedEnv db("TAV_DB_DIR", dir.path());
        write_to_log(c.a, c.b, c.c, c.d, c.number, c.nanoseconds);
        EXPECT_EQ(tavtest::readFile(dir.file("log.txt")), c.line);
    }
}

TEST(RecordLogTest, AppendsAndNeverCreatesTheDirectory)
{
    tavtest::TempDir dir;
    {
        tavtest::ScopedEnv db("TAV_DB_DIR", dir.path());
        tavtest::writeFile(dir.file("log.txt"), "old\n");
        write_to_log("open", "page", "http://a/", "ok", 1, 2000000);
        write_to_log("close", "page", "", "", 2, 3000000);
        EXPECT_EQ(tavtest::readFile(dir.file("log.txt")), "old\nopen;page;http://a/;ok;1;2\nclose;page;;;2;3\n");
    }
    tavtest::ScopedEnv db("TAV_DB_DIR", dir.file("missing"));
    write_to_log("a", "b", "c", "d", 1, 1);
    EXPECT_FALSE(tavtest::fileExists(dir.file("missing")));
}

TEST(TimeTest, DiffTimeIsNanosecondsSaturatedToInt)
{
    const TimePoint t = get_time_point();
    using ns = boost::chrono::nanoseconds;
    struct Case {
        int64_t offset;
        int expected;
    } cases[] = {
        {0, 0},
        {1, 1},
        {-1, -1},
        {1000000000, 1000000000},  // 1 s
        {INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN},
        {int64_t(INT_MAX) + 1, INT_MAX},  // beyond the range: the bound, not the low 32 bits
        {int64_t(INT_MIN) - 1, INT_MIN},
        {3000000000LL, INT_MAX},  // 3 s
        {-3000000000LL, INT_MIN},
        {(1LL << 32) + 5, INT_MAX},
        {-(1LL << 32) - 5, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_diff_time(t + ns(c.offset), t), c.expected) << c.offset;
    }
    EXPECT_EQ(get_diff_time(t, t), 0);

    // Points at the ends of the clock's range: the difference itself lies beyond 64 bits.
    const TimePoint lowest = TimePoint::min(), highest = TimePoint::max();
    EXPECT_EQ(get_diff_time(highest, lowest), INT_MAX);
    EXPECT_EQ(get_diff_time(lowest, highest), INT_MIN);
    EXPECT_EQ(get_diff_time(highest, highest), 0);
}

TEST(TimeTest, SteadyAndWallClocks)
{
    const TimePoint start = get_time_point();
    TimePoint previous = start;
    for (int i = 0; i < 1000; ++i) {
        const TimePoint now = get_time_point();
        EXPECT_GE(get_diff_time(now, previous), 0);
        previous = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const TimePoint later = get_time_point();
    const int elapsed = get_diff_time(later, start);
    EXPECT_GE(elapsed, 20000000);
    EXPECT_EQ(get_diff_time(start, later), -elapsed);

    const long before = static_cast<long>(std::time(nullptr));
    const long now = system_time();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 1);
}

TEST(ConsolePrintTest, FormatsWithoutPrefixOrLineEnd)
{
    tavtest::LogCapture capture;
    TAV_Print("%s=%d%c", "x", 5, '!');
    TAV_Print("plain\n");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "x=5!");
    EXPECT_EQ(lines[0].module, -1);  // the console, not the platform log
    EXPECT_EQ(lines[1].text, "plain\n");
}
