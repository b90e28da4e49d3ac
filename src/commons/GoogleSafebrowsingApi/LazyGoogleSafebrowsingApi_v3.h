// Lazy Safe Browsing check with hash-prefix blobs (protocol v3): the 4-byte SHA-256 prefixes of a
// URL's lookup expressions are searched in sorted blobs; the first hit is confirmed with one
// protocol-v3 full-hash request over HTTPS, and that verdict answers every later hit of the same
// canonical URL for the life of the object (a false one too, also when the request failed).
//
// REQUIRES: as for LazyGoogleSafebrowsingApi: blobs stored before lookups begin (or under the same
// mutex), one thread at a time in isLazyFraudURL on one object; only the blob search takes the mutex.
#pragma once

#include <boost/thread/mutex.hpp>

#include <map>
#include <string>
#include <vector>

class LazyGoogleSafebrowsingApi_v3 {
public:
    // 1 << bits empty, not loaded slots (bits from 0 to 31); `mutex` is the host's, not owned, and
    // must outlive the object. Raises std::invalid_argument for bits outside 0 to 31 or no mutex.
    LazyGoogleSafebrowsingApi_v3(int bits, boost::mutex* mutex);

    int db_count() const;
    // The slot of a prefix (at least 4 bytes): its first `_bits` bits.
    unsigned int db_num_by_hash_prefix(const std::vector<unsigned char>& prefix) const;

    bool looksSaneDBFileData(const std::string& data, int step);
    bool isSaneDBFileData(const std::string& data);
    void setDBFileData(int n, const std::string& data);
    bool checkAndSetDBFileData(int n, const std::string& data, int step);

    // Whether `prefix` is a record of its slot's blob, records being as long as the prefix; searched
    // under the mutex. Never throws: a failure is logged and answered false.
    bool hasHashPrefix(const std::vector<unsigned char>& prefix);

    // The full hashes the service returns for one prefix (raw bytes); empty when the request fails
    // or brings nothing.
    std::vector<std::string> fullHashes(const std::string& prefix);
    // The full hashes of a protocol-v3 full-hash answer, all blocks, in answer order. Never fails on
    // content: malformed or cut-off input ends the parsing with the hashes read whole so far.
    std::vector<std::string> parseFullHashesAnswer(const std::string& answer);

    // Listed or not. A URL that does not parse raises the std::runtime_error of host_from_url.
    bool isLazyFraudURL(const std::string& url);

    // The object's state, in this order; the cache is keyed by the canonical URL.
    std::vector<bool> _dbFileLoaded;
    std::vector<std::string> _dbFileData;
    int _bits;
    boost::mutex* _mutex;
    std::map<std::string, bool> _urlCache;
};
