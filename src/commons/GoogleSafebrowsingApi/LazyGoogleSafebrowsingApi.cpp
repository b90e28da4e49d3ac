#include "GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi.h"

#include "Digest.h"
#include "GoogleSafebrowsingApi/Canonicalize.h"
#include "GoogleSafebrowsingApi/GoogleDB.h"
#include "GoogleSafebrowsingApi/LazyKeyBlobs.h"
#include "NUXInterface.h"
#include "StringUtils.h"
#include "UrlUtils.h"

#include <boost/thread/lock_guard.hpp>

#include <exception>
#include <stdexcept>

LazyGoogleSafebrowsingApi::LazyGoogleSafebrowsingApi(int bits, boost::mutex* mutex)
    : _bits(bits)
    , _mutex(mutex)
{
    if (bits < 0 || bits > 31) {
        throw std::invalid_argument("LazyGoogleSafebrowsingApi: bits must lie in 0 to 31");
    }
    if (!mutex) {
        throw std::invalid_argument("LazyGoogleSafebrowsingApi: no mutex");
    }
    _dbFileLoaded.assign(db_count(), false);
    _dbFileData.assign(db_count(), std::string());
}

int LazyGoogleSafebrowsingApi::db_count() const
{
    return 1 << _bits;
}

unsigned int LazyGoogleSafebrowsingApi::db_num_by_hostkey(const std::vector<unsigned char>& key) const
{
    return lazyblobs::slotOf(key, _bits);
}

bool LazyGoogleSafebrowsingApi::looksSaneDBFileData(const std::string& data, int step)
{
    return lazyblobs::looksSane(data, step);
}

bool LazyGoogleSafebrowsingApi::isSaneDBFileData(const std::string& data)
{
    return looksSaneDBFileData(data, 1);
}

void LazyGoogleSafebrowsingApi::setDBFileData(int n, const std::string& data)
{
    _dbFileData.at(n) = data;
    _dbFileLoaded.at(n) = true;
}

bool LazyGoogleSafebrowsingApi::checkAndSetDBFileData(int n, const std::string& data, int step)
{
    if (!looksSaneDBFileData(data, step)) {
        return false;
    }
    setDBFileData(n, data);
    return true;
}

bool LazyGoogleSafebrowsingApi::hasHostKey(const std::vector<unsigned char>& key)
{
    try {
        boost::lock_guard<boost::mutex> lock(*_mutex);
        if (key.size() < 4) {
            return false;
        }
        const unsigned int n = db_num_by_hostkey(key);
        if (n >= _dbFileLoaded.size() || !_dbFileLoaded[n]) {
            return false;
        }
        return lazyblobs::holdsRecord(_dbFileData[n], key.data(), 4);
    } catch (const std::exception& e) {
        NUX_Print(1, 0, "%s\n", e.what());
        return false;
    }
}

bool LazyGoogleSafebrowsingApi::isLazyFraudURL(const std::string& url)
{
    const std::string canonical = canonicalizeURL(url);
    if (canonical.empty()) {
        return false;
    }
    const std::string keyText = host_from_url(canonical) + "/";
    std::vector<unsigned char> key;
    change_container(sha256sum_truncated(keyText, 4), key);
    if (!hasHostKey(key)) {
        return false;
    }

    const auto cached = _urlCache.find(url);
    if (cached != _urlCache.end()) {
        return cached->second;
    }
    const bool verdict = GoogleDB::lookupFraudURL(url);
    _urlCache[url] = verdict;
    return verdict;
}
