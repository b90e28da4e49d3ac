#include "libtav/StandardTypes.h"

#include "libtav/ExecutionContext.h"
#include "libtav/Levenshtein.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

// Heap accounting for this test program: the bytes held through operator new and their peak, so
// that a test can see how much a call needed at most.
namespace {
std::atomic<long long> heapBytes{0};
std::atomic<long long> heapPeak{0};
const size_t kHeader = alignof(std::max_align_t);

void* countedAlloc(size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    long long now = heapBytes += static_cast<long long>(size);
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
    return static_cast<char*>(block) + kHeader;
}

void countedFree(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    heapBytes -= static_cast<long long>(*static_cast<size_t*>(block));
    std::free(block);
}
}  // namespace

void* operator new(size_t size)
{
    return countedAlloc(size);
}
void* operator new[](size_t size)
{
    return countedAlloc(size);
}
void operator delete(void* p) noexcept
{
    countedFree(p);
}
void operator delete[](void* p) noexcept
{
    countedFree(p);
}
void operator delete(void* p, size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, size_t) noexcept
{
    countedFree(p);
}

namespace {

class Standard : public ::testing::Test {
protected:
    void SetUp() override { registerStandardTypes(context.luaState); }

    // The value of the expression under pcall, as tostring gives it; "error: <text>" on failure.
    std::string eval(const std::string& expression)
    {
        std::string chunk = "local ok, v = pcall(function() return " + expression +
                            " end) if ok then return tostring(v) else return 'error: ' .. tostring(v) end";
        if (luaL_loadbuffer(context.luaState, chunk.data(), chunk.size(), "test") != 0)
            throw LuaError::createFromStack(context.luaState, 3);
        context.stackCall(0, 1);
        std::string result = _stackGetString(context.luaState);
        lua_pop(context.luaState, 1);
        return result;
    }

    ExecutionContext context;
};

bool isOverloadError(const std::string& result)
{
    return result.rfind("error: No matching overload found", 0) == 0;
}

TEST_F(Standard, LevenshteinDistanceCountsBytes)
{
    struct Case {
        const char* a;  // Lua string literals
        const char* b;
        const char* distance;
    };
    const Case cases[] = {
        {"'flaw'", "'lawn'", "2"},
        {"'book'", "'back'", "2"},
        {"'kitten'", "'sitting'", "3"},
        {"'same text'", "'same text'", "0"},
        {"''", "'abcd'", "4"},
        {"'abcd'", "''", "4"},
        {"''", "''", "0"},
        {"'abc'", "'ABC'", "3"},
        {"'\\195\\169'", "'\\195\\168'", "1"},  // two-byte characters sharing their first byte
        {"'\\195\\169'", "'e'", "2"},
        {"'a\\0b'", "'a\\0c'", "1"},  // zero bytes are bytes like any other
        {"'a\\0b'", "'a'", "2"},
    };
    for (const Case& c : cases) {
        std::string call = std::string("AntiPhishingSolution.levenshteinDistance(") + c.a + ", " + c.b + ")";
        EXPECT_EQ(eval(call), c.distance) << call;
        std::string swapped = std::string("AntiPhishingSolution.levenshteinDistance(") + c.b + ", " + c.a + ")";
        EXPECT_EQ(eval(swapped), c.distance) << swapped;
    }
    EXPECT_TRUE(isOverloadError(eval("AntiPhishingSolution.levenshteinDistance('a', 1)")));
    EXPECT_TRUE(isOverloadError(eval("AntiPhishingSolution.levenshteinDistance('a')")));
}

// Two 20,000-byte texts would need 1.6 GB as a whole matrix.
TEST(Levenshtein, PageSizedTextsNeedLittleMemory)
{
    std::string a;
    for (int i = 0; i < 2000; ++i)
        a += "abcdefghij";
    std::string b = a;
    b.replace(0, 100, std::string(100, 'X'));  // 100 bytes that match nothing in a
    b += "tail";

    const long long before = heapBytes.load();
    heapPeak.store(before);
    const unsigned int distance = levenshteinDistance(a, b);
    const long long extra = heapPeak.load() - before;

    EXPECT_EQ(distance, 104u);
    EXPECT_GT(extra, 0) << "the accounting saw no allocation";
    EXPECT_LT(extra, 512 * 1024) << "extra heap bytes: " << extra;
}

TEST_F(Standard, TextHelpers)
{
    EXPECT_EQ(eval("URL.encode('a b%\\\"')"), "a%20b%25%22");
    EXPECT_EQ(eval("URL.decode('a%20b%25')"), "a b%");
    EXPECT_EQ(eval("#URL.decode('a%00b')"), "1");
    EXPECT_EQ(eval("toString('caf\\195\\169')"), "caf\xc3\xa9");
    EXPECT_EQ(eval("toString('a\\0b')"), "a");
    EXPECT_EQ(eval("toString('')"), "");
    EXPECT_TRUE(isOverloadError(eval("toString(5)")));
    EXPECT_TRUE(isOverloadError(eval("URL.encode(5)")));
}

TEST_F(Standard, Timing)
{
    EXPECT_EQ(eval("(function() local t = getTimePoint() return getDiffTime(t, t) end)()"), "0");
    EXPECT_EQ(eval("(function() local a = getTimePoint() local b = getTimePoint() "
                   "return getDiffTime(b, a) >= 0 and getDiffTime(a, b) == -getDiffTime(b, a) end)()"),
              "true");
    EXPECT_EQ(eval("type(getTimePoint())"), "userdata");
    EXPECT_TRUE(isOverloadError(eval("getDiffTime(getTimePoint(), 1)")));
    EXPECT_TRUE(isOverloadError(eval("getDiffTime('x', getTimePoint())")));

    const long now = static_cast<long>(time(nullptr));
    const long scripted = std::stol(eval("systemTime()"));
    EXPECT_LE(now, scripted);
    EXPECT_LE(scripted, now + 5);
}

TEST_F(Standard, WriteToLogAppendsRecordsOrNothing)
{
    tavtest::TempDir dir;
    tavtest::ScopedEnv db("TAV_DB_DIR", dir.path());
    const std::string log = dir.file("log.txt");

    EXPECT_EQ(eval("writeToLog('a', 'b', 'c', 'd', 7, 1500000)"), "nil");
    EXPECT_EQ(eval("writeToLog(nil, 'x;y', nil, '', -3, 0)"), "nil");  // nil texts are empty fields
    const std::string expected = "a;b;c;d;7;1.5\n;x;y;;;-3;0\n";
    EXPECT_EQ(tavtest::readFile(log), expected);

    EXPECT_TRUE(isOverloadError(eval("writeToLog(1, 'b', 'c', 'd', 7, 0)")));
    EXPECT_TRUE(isOverloadError(eval("writeToLog('a', 'b', 'c', 'd', '7', 0)")));
    EXPECT_TRUE(isOverloadError(eval("writeToLog('a', 'b', 'c', 'd', 7)")));
    EXPECT_EQ(tavtest::readFile(log), expected) << "a failed call wrote something";
}

}  // namespace
