// Lazy Safe Browsing check with host-key blobs (protocol v2): a URL is reduced to the host key of its
// whole host (first 4 bytes of SHA-256 of host + "/"); a key found in the host's sorted blobs is
// confirmed online with the Lookup API, and the verdict is kept for the life of the object, keyed by
// the URL text exactly as the caller gave it. A key that is not in the blobs is not listed, with no
// request.
//
// REQUIRES: all blobs are stored before lookups begin, or replaced under the same mutex; one thread
// at a time calls isLazyFraudURL on one object. Only the blob search takes the host's mutex.
#pragma once

#include <boost/thread/mutex.hpp>

#include <map>
#include <string>
#include <vector>

class LazyGoogleSafebrowsingApi {
public:
    // 1 << bits empty, not loaded slots (bits from 0 to 31); `mutex` is the host's, not owned, and
    // must outlive the object. Raises std::invalid_argument for bits outside 0 to 31 or no mutex.
    LazyGoogleSafebrowsingApi(int bits, boost::mutex* mutex);

    int db_count() const;
    // The slot of a key (at least 4 bytes): its first `_bits` bits.
    unsigned int db_num_by_hostkey(const std::vector<unsigned char>& key) const;

    // Sampled check of a blob: not empty, whole 4-byte records, and every pair that starts at a
    // multiple of `step` in ascending order.
    bool looksSaneDBFileData(const std::string& data, int step);
    bool isSaneDBFileData(const std::string& data);
    // Stores blob n (0 to db_count() - 1), no check, no lock.
    void setDBFileData(int n, const std::string& data);
    // Stores blob n only when it passes the sampled check.
    bool checkAndSetDBFileData(int n, const std::string& data, int step);

    // Whether the first 4 bytes of `key` are a record of its slot's blob; searched under the mutex.
    // Never throws: a failure is logged and answered false.
    bool hasHostKey(const std::vector<unsigned char>& key);

    // Listed or not; exceptions of the URL parser and of the Lookup API request reach the caller.
    bool isLazyFraudURL(const std::string& url);

    // The object's state, in this order (hosts that build the object themselves bring it into the
    // state the constructor gives).
    std::vector<bool> _dbFileLoaded;
    std::vector<std::string> _dbFileData;
    int _bits;
    boost::mutex* _mutex;
    std::map<std::string, bool> _urlCache;
};
