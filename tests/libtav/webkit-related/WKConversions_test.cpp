#include "libtav/webkit-related/WKConversions.h"

#include "StandinControl.h"

#include <gtest/gtest.h>

using WebKit::WKRetainPtr;

namespace {

class Conversions : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }
    void TearDown() override
    {
        EXPECT_EQ(standin::liveCount(), 0u);
        standin::reset();
    }
};

TEST_F(Conversions, TextsComeBackExactlyThoughWebKitOverstatesTheirSize)
{
    const std::string texts[] = {"", "a", "caf\xc3\xa9 \xf0\x9f\x98\x80", std::string(1000, 'z')};
    for (const std::string& text : texts) {
        auto s = WKRetainPtr<WKStringRef>::adopt(standin::createString(text));
        ASSERT_GT(WKStringGetMaximumUTF8CStringSize(s.get()), text.size() + 1);
        EXPECT_EQ(toString(s), text);
        auto u = WKRetainPtr<WKURLRef>::adopt(standin::createURL(text));
        EXPECT_EQ(toString(u.get()), text);
        EXPECT_EQ(standin::refCount(u.get()), 1);
        EXPECT_EQ(standin::liveCount(), 2u) << "toString(WKURLRef) left its copy behind";
    }
}

TEST_F(Conversions, CreatedObjectsEndAtAZeroByteAndBelongToTheCaller)
{
    const std::string text("ab\0cd", 5);
    auto s = WKRetainPtr<WKStringRef>::adopt(WKStringCreateFromUTF8CPPString(text));
    auto u = WKRetainPtr<WKURLRef>::adopt(WKURLCreateFromUTF8CPPString(text));
    EXPECT_EQ(standin::textOf(s.get()), "ab");
    EXPECT_EQ(standin::textOf(u.get()), "ab");
    EXPECT_EQ(WKGetTypeID(u.get()), WKURLGetTypeID());
    EXPECT_EQ(standin::refCount(s.get()), 1);
    EXPECT_EQ(standin::refCount(u.get()), 1);
}

TEST_F(Conversions, AppendedItemsAreOwnedByTheArrayAlone)
{
    auto array = WKRetainPtr<WKMutableArrayRef>::adopt(WKMutableArrayCreate());
    WKArrayAppendItem(array.get(), std::string("text"));
    WKArrayAppendItem(array.get(), 18446744073709551615ULL);
    WKArrayAppendAndAdoptItem(array.get(), standin::createURL("http://a/"));
    WKArrayAppendAndAdoptItem(array.get(), nullptr);

    WKArrayRef items = reinterpret_cast<WKArrayRef>(array.get());
    ASSERT_EQ(WKArrayGetSize(items), 4u);
    EXPECT_EQ(standin::textOf(WKArrayGetItemAtIndex(items, 0)), "text");
    EXPECT_EQ(WKUInt64GetValue(static_cast<WKUInt64Ref>(WKArrayGetItemAtIndex(items, 1))), 18446744073709551615ULL);
    EXPECT_EQ(WKArrayGetItemAtIndex(items, 3), nullptr);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(standin::refCount(WKArrayGetItemAtIndex(items, i)), 1) << i;
    array = WKRetainPtr<WKMutableArrayRef>();
    EXPECT_EQ(standin::liveCount(), 0u) << "releasing the array releases its items";
}

}  // namespace
