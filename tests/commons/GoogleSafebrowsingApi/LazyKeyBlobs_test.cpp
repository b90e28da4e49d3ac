// The blob frame that both lazy checkers share: slots, sanity check, storing and the search.
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi.h"
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi_v3.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using Key = std::vector<unsigned char>;

// Copies exactly four bytes per literal, so records may hold zero bytes; a literal must therefore
// provide at least four.
std::string records(std::initializer_list<const char*> fourByteRecords)
{
    std::string blob;
    for (const char* r : fourByteRecords) {
        blob.append(r, 4);
    }
    return blob;
}

Key key(const char* fourBytes)
{
    return Key(fourBytes, fourBytes + 4);
}

// These overloads give the two checkers' differently named methods one name, so that a typed test
// compiles for both.
bool search(LazyGoogleSafebrowsingApi& checker, const Key& k)
{
    return checker.hasHostKey(k);
}
unsigned int slot(const LazyGoogleSafebrowsingApi& checker, const Key& k)
{
    return checker.db_num_by_hostkey(k);
}
bool search(LazyGoogleSafebrowsingApi_v3& checker, const Key& k)
{
    return checker.hasHashPrefix(k);
}
unsigned int slot(const LazyGoogleSafebrowsingApi_v3& checker, const Key& k)
{
    return checker.db_num_by_hash_prefix(k);
}

// Holds the mutex alone, since tests need checkers with different bit counts. Tests reach it
// through this->, because their base class depends on a template parameter.
template <class Checker> class LazyKeyBlobs : public testing::Test {
protected:
    boost::mutex mutex;
};

using Checkers = testing::Types<LazyGoogleSafebrowsingApi, LazyGoogleSafebrowsingApi_v3>;
TYPED_TEST_SUITE(LazyKeyBlobs, Checkers);

TYPED_TEST(LazyKeyBlobs, ConstructionGivesEmptyUnloadedSlots)
{
    // Three bits select a slot, which gives 2^3 = 8 slots.
    TypeParam checker(3, &this->mutex);
    EXPECT_EQ(checker.db_count(), 8);
    EXPECT_EQ(checker._dbFileLoaded, std::vector<bool>(8, false));
    EXPECT_EQ(checker._dbFileData, std::vector<std::string>(8));
    EXPECT_TRUE(checker._urlCache.empty());
    EXPECT_THROW(TypeParam(32, &this->mutex), std::invalid_argument);
    EXPECT_THROW(TypeParam(-1, &this->mutex), std::invalid_argument);
    EXPECT_THROW(TypeParam(0, nullptr), std::invalid_argument);
}

TYPED_TEST(LazyKeyBlobs, SlotIsTheLeadingBits)
{
    // The first byte is the most significant: with 8 bits ab ff 00 01 goes to slot 0xab, with 1
    // bit 80 goes to 1 and 7f to 0, with 16 bits ff fe goes to 0xfffe. With no bits there is one
    // slot, 0.
    TypeParam none(0, &this->mutex), byte(8, &this->mutex), one(1, &this->mutex), most(16, &this->mutex);
    EXPECT_EQ(slot(none, key("\xff\xff\xff\xff")), 0u);
    EXPECT_EQ(slot(byte, key("\xab\xff\x00\x01")), 0xabu);
    EXPECT_EQ(slot(one, key("\x80\x00\x00\x00")), 1u);
    EXPECT_EQ(slot(one, key("\x7f\xff\xff\xff")), 0u);
    EXPECT_EQ(slot(most, key("\xff\xfe\xff\xff")), 0xfffeu);
}

TYPED_TEST(LazyKeyBlobs, SanityCheck)
{
    TypeParam checker(0, &this->mutex);
    // Equal neighbours are allowed; a record greater than its successor breaks the order.
    const std::string sorted = records({"AAAA", "AAAB", "AAAB", "ZZZZ"});
    const std::string unsortedAtOne = records({"AAAA", "BBBB", "CCCC"});
    const std::string bcOutOfOrder = records({"AAAA", "CCCC", "BBBB"});  // A <= C, C > B
    EXPECT_FALSE(checker.isSaneDBFileData(""));
    EXPECT_FALSE(checker.isSaneDBFileData("abc"));
    EXPECT_FALSE(checker.isSaneDBFileData("abcde"));
    EXPECT_TRUE(checker.isSaneDBFileData("abcd"));
    EXPECT_TRUE(checker.isSaneDBFileData(sorted));
    EXPECT_TRUE(checker.isSaneDBFileData(unsortedAtOne));
    EXPECT_FALSE(checker.isSaneDBFileData(bcOutOfOrder));
    // With a step of 2 the falling pair C, B is left out, so a true result here says less than one
    // from isSaneDBFileData.
    EXPECT_TRUE(checker.looksSaneDBFileData(bcOutOfOrder, 2));  // only the pair A, C is compared
    // As signed characters ff would be -1 and sort below 01; as unsigned bytes 255 is above 1, so
    // the blob is refused.
    EXPECT_FALSE(checker.looksSaneDBFileData(records({"\xff\x00\x00\x00", "\x01\x00\x00\x00"}), 1));  // unsigned order
}

TYPED_TEST(LazyKeyBlobs, CheckedStoreKeepsTheOldBlobOnRefusal)
{
    TypeParam checker(1, &this->mutex);
    // The top bit of 80 is 1, so with one slot bit this record belongs in slot 1.
    EXPECT_TRUE(checker.checkAndSetDBFileData(1, records({"\x80\x00\x00\x01"}), 1));
    EXPECT_FALSE(checker.checkAndSetDBFileData(1, "abc", 1));
    EXPECT_EQ(checker._dbFileData[1], records({"\x80\x00\x00\x01"}));
    EXPECT_EQ(checker._dbFileLoaded, (std::vector<bool>{false, true}));
    EXPECT_FALSE(checker.checkAndSetDBFileData(0, "", 1));
    EXPECT_FALSE(checker._dbFileLoaded[0]);
}

TYPED_TEST(LazyKeyBlobs, Search)
{
    TypeParam checker(0, &this->mutex);
    EXPECT_FALSE(search(checker, key("AAAA")));  // slot never loaded

    // The last two blobs are no multiple of four bytes. In the 11-byte one the search covers two
    // records and leaves the tail ZZZ. The 3-byte one has no record, and its key equals the bytes
    // plus the string's terminator, so a read past the end would show up as a hit.
    struct {
        const char* name;
        std::string blob;
        const char* key;
        bool found;
    } cases[] = {
        {"one record", records({"MMMM"}), "MMMM", true},
        {"below the only record", records({"MMMM"}), "MMML", false},
        {"first record", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "BBBB", true},
        {"last record", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "JJJJ", true},
        {"middle record", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "FFFF", true},
        {"between two records", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "EEEE", false},
        {"below the first", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "AAAA", false},
        {"above the last", records({"BBBB", "DDDD", "FFFF", "HHHH", "JJJJ"}), "ZZZZ", false},
        {"equal neighbours", records({"CCCC", "CCCC", "CCCC", "DDDD", "DDDD", "EEEE"}), "DDDD", true},
        {"between equal neighbours", records({"CCCC", "CCCC", "EEEE", "EEEE"}), "DDDD", false},
        {"high bytes", records({"\x10\x00\x00\x00", "\x80\x00\x00\x00", "\xff\x00\x00\x00"}), "\xff\x00\x00\x00", true},
        {"bytes after the last record ignored", records({"BBBB", "DDDD"}) + "ZZZ", "DDDD", true},
        {"no whole record", "ZZZ", "ZZZ\0", false},
    };
    for (const auto& c : cases) {
        // Stores without the sanity check, which is how blobs with a partial record get in.
        checker.setDBFileData(0, c.blob);
        EXPECT_EQ(search(checker, key(c.key)), c.found) << c.name;
    }
}

TYPED_TEST(LazyKeyBlobs, KeyGoesToItsSlot)
{
    TypeParam checker(8, &this->mutex);
    checker.setDBFileData(0x41, records({"AAAA"}));
    EXPECT_TRUE(search(checker, key("AAAA")));
    checker.setDBFileData(0x42, records({"AAAA"}));  // a record outside its slot is never looked for there
    // Slot 0x41 now has AAAB alone while AAAA lies in 0x42. The key AAAA is sought in 0x41 by its
    // first byte, and BAAA in 0x42, so neither is found.
    checker.setDBFileData(0x41, records({"AAAB"}));
    EXPECT_FALSE(search(checker, key("AAAA")));
    EXPECT_FALSE(search(checker, key("BAAA")));
}

TYPED_TEST(LazyKeyBlobs, KeyShorterThanARecordIsNotFound)
{
    TypeParam checker(0, &this->mutex);
    checker.setDBFileData(0, records({"AAAA"}));
    EXPECT_FALSE(search(checker, Key{'A', 'A'}));
    EXPECT_TRUE(search(checker, key("AAAA")));
}

// A lock that fails is logged with its text and answered as a key that is not there.
TYPED_TEST(LazyKeyBlobs, LockFailureIsLoggedAndNotFound)
{
    TypeParam checker(0, &this->mutex);
    checker.setDBFileData(0, records({"AAAA"}));
    pthread_mutex_t* native = this->mutex.native_handle();
    // The kind is a glibc internal; it is saved because the mutex must work again for the last
    // search and for its destruction.
    const int kind = native->__data.__kind;
    native->__data.__kind = 4;  // no mutex kind: pthread_mutex_lock fails with EINVAL
    tavtest::LogCapture log;
    // Starts as true so that the false below has to come from the search.
    bool found = true;
    EXPECT_NO_THROW(found = search(checker, key("AAAA")));
    // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once and the
    // mutex would stay broken.
    native->__data.__kind = kind;
    EXPECT_FALSE(found);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].module, 1);
    EXPECT_EQ(log.lines()[0].level, 0);
    EXPECT_EQ(log.texts()[0].rfind("boost: mutex lock failed in pthread_mutex_lock", 0), 0u) << log.texts()[0];
    EXPECT_EQ(log.texts()[0].back(), '\n');
    EXPECT_TRUE(search(checker, key("AAAA")));
}

// The search waits for the host's mutex: a host that holds it while it replaces a blob is safe.
TYPED_TEST(LazyKeyBlobs, SearchTakesTheHostsMutex)
{
    TypeParam checker(0, &this->mutex);
    checker.setDBFileData(0, records({"AAAA"}));
    std::atomic<int> answer{-1};
    // Declared outside the block so that join comes after the mutex is released; joining while it
    // is held would deadlock with the waiting searcher.
    std::thread searcher;
    {
        std::lock_guard<boost::mutex> held(this->mutex);
        searcher = std::thread([&] { answer = search(checker, key("AAAA")) ? 1 : 0; });
        // Gives the searcher time to reach the lock. A thread that starts late leaves answer at -1
        // too, so a slow machine can't make this check fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(answer.load(), -1) << "searched without the mutex";
    }
    searcher.join();
    EXPECT_EQ(answer.load(), 1);
}

}  // namespace
