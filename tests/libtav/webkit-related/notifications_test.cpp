#include "libtav/webkit-related/notifications.h"

#include "libtav/webkit-related/WKConversions.h"

#include "StandinControl.h"

#include <gtest/gtest.h>

#include <functional>

using WebKit::WKRetainPtr;

namespace {

class ActionRecord : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }
    void TearDown() override
    {
        EXPECT_EQ(standin::liveCount(), 0u) << "an object outlived its last owner";
        standin::reset();
    }
};

bool operator==(const action_id_t& a, const action_id_t& b)
{
    return a.first_number == b.first_number && a.first_text == b.first_text && a.second_text == b.second_text &&
           a.second_number == b.second_number;
}

TEST_F(ActionRecord, SerialisesToFourTypedItemsAndRestoresEqual)
{
    const action_id_t records[] = {
        {0, "", "", 0},
        {4294967295u, "block", "http://example.com/", 4294967295u},
        {7, "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", std::string(300, 'x'), 42},
    };
    for (const action_id_t& record : records) {
        SCOPED_TRACE(record.first_text);
        auto value = WKRetainPtr<WKTypeRef>::adopt(createSerialization(record));
        EXPECT_EQ(standin::refCount(value.get()), 1);
        WKArrayRef array = static_cast<WKArrayRef>(value.get());
        ASSERT_EQ(WKGetTypeID(array), WKArrayGetTypeID());
        ASSERT_EQ(WKArrayGetSize(array), 4u);
        const WKTypeID types[] = {WKUInt64GetTypeID(), WKStringGetTypeID(), WKStringGetTypeID(), WKUInt64GetTypeID()};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(WKGetTypeID(WKArrayGetItemAtIndex(array, i)), types[i]) << i;
            EXPECT_EQ(standin::refCount(WKArrayGetItemAtIndex(array, i)), 1) << "the array alone owns item " << i;
        }
        // Widened without sign: 4294967295 stays 4294967295.
        EXPECT_EQ(WKUInt64GetValue(static_cast<WKUInt64Ref>(WKArrayGetItemAtIndex(array, 0))),
                  uint64_t(record.first_number));
        EXPECT_EQ(standin::textOf(WKArrayGetItemAtIndex(array, 2)), record.second_text);

        action_id_t restored{1, "old", "old", 1};
        restoreFromSerialization(restored, value.get());
        EXPECT_TRUE(restored == record);
        EXPECT_EQ(standin::refCount(value.get()), 1);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(standin::refCount(WKArrayGetItemAtIndex(array, i)), 1) << i;
    }
}

TEST_F(ActionRecord, ATextWithAZeroByteComesBackCutBeforeIt)
{
    action_id_t record{1, std::string("ab\0cd", 5), "x", 2};
    auto value = WKRetainPtr<WKTypeRef>::adopt(createSerialization(record));
    action_id_t restored{};
    restoreFromSerialization(restored, value.get());
    EXPECT_EQ(restored.first_text, "ab");
}

TEST_F(ActionRecord, ANumberAboveThirtyTwoBitsKeepsItsLowBits)
{
    WKTypeRef a = standin::createString("a"), b = standin::createString("b");
    WKTypeRef big = standin::createUInt64(0x100000005ULL), small = standin::createUInt64(3);
    WKArrayRef value = standin::createArray({big, a, b, small});
    for (WKTypeRef o : {a, b, big, small})
        WKRelease(o);
    action_id_t restored{};
    restoreFromSerialization(restored, value);
    EXPECT_EQ(restored.first_number, 5u);
    EXPECT_EQ(restored.second_number, 3u);
    WKRelease(value);
}

// A value of another shape: the named check fails, and neither the record nor any count moves.
TEST_F(ActionRecord, EveryMalformedShapeRaisesItsCheckAndLeavesEverythingAsItWas)
{
    const char* const arrayCheck = "WKGetTypeID(serialization)==WKArrayGetTypeID()";
    const char* const sizeCheck = "WKArrayGetSize(array)==4";
    auto itemCheck = [](int i) {
        const char* type = (i == 0 || i == 3) ? "WKUInt64GetTypeID()" : "WKStringGetTypeID()";
        return "WKGetTypeID(WKArrayGetItemAtIndex(array, " + std::to_string(i) + "))==" + type;
    };
    auto num = [] { return WKTypeRef(standin::createUInt64(9)); };
    auto str = [] { return WKTypeRef(standin::createString("s")); };
    auto nested = [] { return WKTypeRef(standin::createArray({})); };

    const struct {
        const char* name;
        std::function<std::vector<WKTypeRef>()> items;  // each carries one reference for the case
        bool isArray;
        std::string check;
    } cases[] = {
        {"NULL", nullptr, false, arrayCheck},
        {"a string", [&] { return std::vector<WKTypeRef>{str()}; }, false, arrayCheck},
        {"a number", [&] { return std::vector<WKTypeRef>{num()}; }, false, arrayCheck},
        {"a request", [&] { return std::vector<WKTypeRef>{WKTypeRef(standin::createRequest("http://a/"))}; }, false,
         arrayCheck},
        {"no items", [&] { return std::vector<WKTypeRef>{}; }, true, sizeCheck},
        {"three items",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), str()};
         },
         true, sizeCheck},
        {"five items",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), str(), num(), num()};
         },
         true, sizeCheck},
        {"item 0 a string",
         [&] {
             return std::vector<WKTypeRef>{str(), str(), str(), num()};
         },
         true, itemCheck(0)},
        {"item 1 a number",
         [&] {
             return std::vector<WKTypeRef>{num(), num(), str(), num()};
         },
         true, itemCheck(1)},
        {"item 2 a number",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), num(), num()};
         },
         true, itemCheck(2)},
        {"item 3 a string",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), str(), str()};
         },
         true, itemCheck(3)},
        {"item 2 an array",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), nested(), num()};
         },
         true, itemCheck(2)},
        {"item 3 NULL",
         [&] {
             return std::vector<WKTypeRef>{num(), str(), str(), nullptr};
         },
         true, itemCheck(3)},
        {"item 0 NULL",
         [&] {
             return std::vector<WKTypeRef>{nullptr, str(), str(), num()};
         },
         true, itemCheck(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WKTypeRef value = nullptr;
        std::vector<WKTypeRef> items;
        if (c.items) {
            items = c.items();
            if (c.isArray) {
                value = standin::createArray(items);
            } else {
                value = items[0];
                WKRetain(value);
            }
        }
        std::vector<long> before;
        for (WKTypeRef o : items)
            before.push_back(standin::refCount(o));
        const long valueBefore = standin::refCount(value);

        const action_id_t sentinel{11, "first", "second", 22};
        action_id_t record = sentinel;
        try {
            restoreFromSerialization(record, value);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "restoreFromSerialization(): " + c.check);
        }
        EXPECT_TRUE(record == sentinel) << "a half-written record";
        EXPECT_EQ(standin::refCount(value), valueBefore);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(standin::refCount(items[i]), before[i]) << i;

        if (value)
            WKRelease(value);
        for (WKTypeRef o : items)
            if (o)
                WKRelease(o);
    }
}

TEST_F(ActionRecord, AFailedArrayCreationIsAnErrorNotACrash)
{
    standin::answerNull("WKMutableArrayCreate");
    EXPECT_THROW(createSerialization(action_id_t{1, "a", "b", 2}), std::runtime_error);
}

}  // namespace
