#include "commons/MemoryDebugging.h"

#include <gtest/gtest.h>

namespace {

int countOf(const char* name)
{
    auto it = MemoryDebugging::instanceCounts.find(name);
    return it == MemoryDebugging::instanceCounts.end() ? 99 : it->second;  // 99: no entry
}

}  // namespace

TEST(MemoryDebuggingTest, CountsLiveInstancesPerPointer)
{
    static const char page[] = "Page";
    MemoryDebugging::creatingInstance(page);
    MemoryDebugging::creatingInstance(page);
    EXPECT_EQ(countOf(page), 2);
    MemoryDebugging::destroyingInstance(page);
    EXPECT_EQ(countOf(page), 1);
    MemoryDebugging::destroyingInstance(page);
    EXPECT_EQ(countOf(page), 99);  // erased at zero
}

TEST(MemoryDebuggingTest, UnseenDestroyLeavesMinusOneAndOnlyDestroyErases)
{
    static const char frame[] = "Frame";
    MemoryDebugging::destroyingInstance(frame);
    EXPECT_EQ(countOf(frame), -1);
    MemoryDebugging::creatingInstance(frame);
    EXPECT_EQ(countOf(frame), 0);
    MemoryDebugging::destroyingInstance(frame);
    EXPECT_EQ(countOf(frame), -1);
    MemoryDebugging::creatingInstance(frame);
    MemoryDebugging::creatingInstance(frame);
    MemoryDebugging::destroyingInstance(frame);
    EXPECT_EQ(countOf(frame), 99);
}

TEST(MemoryDebuggingTest, EqualTextsAtDifferentAddressesAreDifferentEntries)
{
    static const char first[] = "Request";
    static const char second[] = "Request";
    ASSERT_NE(static_cast<const void*>(first), static_cast<const void*>(second));
    MemoryDebugging::creatingInstance(first);
    MemoryDebugging::creatingInstance(second);
    EXPECT_EQ(countOf(first), 1);
    EXPECT_EQ(countOf(second), 1);
    MemoryDebugging::destroyingInstance(first);
    MemoryDebugging::destroyingInstance(second);
}
