/*
 * Decides whether a URL is listed by searching its host key in local blobs and asking the online
 * lookup only on a hit. The blob methods forward to the lazyblobs templates, which work directly
 * on this object's fields. isLazyFraudURL() chains canonical form, hash, blob search, cache and
 * lookup, so the blobs must be stored first.
 */
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi.h"

#include "commons/Digest.h"
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "commons/GoogleSafebrowsingApi/LazyKeyBlobs.h"
#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

LazyGoogleSafebrowsingApi::LazyGoogleSafebrowsingApi(int bits, boost::mutex* mutex) : _bits(bits), _mutex(mutex)
{
    // initialise() reads _bits and _mutex, so the initialiser list must already have set both.
    lazyblobs::initialise(*this, "LazyGoogleSafebrowsingApi");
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
    lazyblobs::store(*this, n, data);
}

bool LazyGoogleSafebrowsingApi::checkAndSetDBFileData(int n, const std::string& data, int step)
{
    return lazyblobs::checkAndStore(*this, n, data, step);
}

bool LazyGoogleSafebrowsingApi::hasHostKey(const std::vector<unsigned char>& key)
{
    return lazyblobs::search(*this, key, 4);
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
    // Searched before the cache, so a host key gone from the blobs is answered false even if a
    // true verdict was cached.
    if (!hasHostKey(key)) {
        return false;
    }

    const auto cached = _urlCache.find(url);
    if (cached != _urlCache.end()) {
        return cached->second;
    }
    // An exception here leaves the cache untouched, so the next call for this URL asks again.
    const bool verdict = GoogleDB::lookupFraudURL(url);
    _urlCache[url] = verdict;
    return verdict;
}
