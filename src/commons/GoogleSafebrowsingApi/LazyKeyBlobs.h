// The sorted key blobs shared by the two lazy checkers: 1 << bits byte strings of fixed-size records
// in ascending unsigned byte order, the blob of a key chosen by its leading bits. Internal to the
// checkers; hosts use the checker classes.
//
// Both checkers hold the same fields, of the same names and in the same order (_dbFileLoaded,
// _dbFileData, _bits, _mutex, _urlCache) and no base class; the templates below are their common
// frame, working on those fields.
#pragma once

#include "NUXInterface.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace lazyblobs {

// The slot of a key: its first 4 bytes as a big-endian number, shifted right by 32 - bits.
unsigned int slotOf(const std::vector<unsigned char>& key, int bits);

// Sampled check of a blob of 4-byte records: not empty, whole records, and for i = 0, step, 2 step,
// ... record i not greater than record i + 1.
bool looksSane(const std::string& data, int step);

// Whether the blob holds a record equal to the first `length` bytes of `key`: a binary search over
// its blob.size() / length whole records (equal neighbours allowed).
bool holdsRecord(const std::string& blob, const unsigned char* key, size_t length);

// The state a checker starts in: 1 << bits empty slots, none loaded. Raises std::invalid_argument,
// its text led by `owner`, for bits outside 0 to 31 or no mutex.
template <class Checker> void initialise(Checker& checker, const char* owner)
{
    if (checker._bits < 0 || checker._bits > 31) {
        throw std::invalid_argument(std::string(owner) + ": bits must lie in 0 to 31");
    }
    if (!checker._mutex) {
        throw std::invalid_argument(std::string(owner) + ": no mutex");
    }
    checker._dbFileLoaded.assign(checker.db_count(), false);
    checker._dbFileData.assign(checker.db_count(), std::string());
}

// Stores blob n and marks its slot loaded; no check, no lock. A slot out of range raises
// std::out_of_range.
template <class Checker> void store(Checker& checker, int n, const std::string& data)
{
    checker._dbFileData.at(n) = data;
    checker._dbFileLoaded.at(n) = true;
}

// Stores blob n only when it passes the sampled check; otherwise the slot keeps what it had.
template <class Checker> bool checkAndStore(Checker& checker, int n, const std::string& data, int step)
{
    if (!looksSane(data, step)) {
        return false;
    }
    store(checker, n, data);
    return true;
}

// Whether `key` (its first `length` bytes, records being that long) is in its slot's blob, searched
// under the host's mutex. A key shorter than 4 bytes is not found. Never throws: a failure (of the
// lock, of an allocation) is logged with its text and answered false.
template <class Checker> bool search(Checker& checker, const std::vector<unsigned char>& key, size_t length)
{
    try {
        boost::lock_guard<boost::mutex> lock(*checker._mutex);
        if (key.size() < 4) {
            return false;
        }
        const unsigned int n = slotOf(key, checker._bits);
        if (n >= checker._dbFileLoaded.size() || !checker._dbFileLoaded[n]) {
            return false;
        }
        return holdsRecord(checker._dbFileData[n], key.data(), length);
    } catch (const std::exception& e) {
        NUX_Print(1, 0, "%s\n", e.what());
        return false;
    }
}

}  // namespace lazyblobs
