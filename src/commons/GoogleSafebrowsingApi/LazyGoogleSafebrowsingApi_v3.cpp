/*
 * Checks a URL against local hash prefixes and confirms a hit with the full hashes the service
 * returns. isLazyFraudURL() drives it: an expression's 4-byte prefix goes through hasHashPrefix(),
 * and a hit without a cached verdict goes to fullHashes(), which posts the prefix and hands the
 * answer to parseFullHashesAnswer(). Failed requests and malformed answers turn into short or
 * empty hash lists, not exceptions. The blob methods forward to the lazyblobs templates, which
 * work on this object's fields.
 */
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi_v3.h"

#include "commons/Digest.h"
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "commons/GoogleSafebrowsingApi/LazyKeyBlobs.h"
#include "commons/GoogleSafebrowsingApi/UrlVariations.h"
#include "commons/HttpQuery.h"
#include "commons/Settings.h"
#include "commons/StringUtils.h"

#include <limits>

namespace {

// Independent of the locale and defined for negative char values, which raw answer bytes can be;
// std::isspace is neither.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads an optional "-" and decimal digits from text[pos, end); saturates instead of overflowing.
// Returns false when no digit is there; pos moves past what was read.
bool readNumber(const std::string& text, size_t& pos, size_t end, long long& value)
{
    const bool negative = pos < end && text[pos] == '-';
    size_t at = negative ? pos + 1 : pos;
    // A lone "-" fails here, before pos is changed, so a false return leaves the caller's position
    // where it was.
    if (at >= end || !isDigit(text[at])) {
        return false;
    }
    // A magnitude below this limit, times 10 plus 9, still fits a long long. From the limit on,
    // further digits are read past but not counted, so the result is huge but not exact.
    const long long limit = std::numeric_limits<long long>::max() / 10 - 10;
    long long magnitude = 0;
    for (; at < end && isDigit(text[at]); ++at) {
        if (magnitude < limit) {
            magnitude = magnitude * 10 + (text[at] - '0');
        }
    }
    value = negative ? -magnitude : magnitude;
    pos = at;
    return true;
}

// A header field read like a leading number ("12x" is 12); missing or without digits it is 0.
long long fieldValue(const std::string& header, size_t begin, size_t end)
{
    long long value = 0;
    return readNumber(header, begin, end, value) ? value : 0;
}

void skipSpace(const std::string& text, size_t& pos)
{
    while (pos < text.size() && isSpace(text[pos])) {
        ++pos;
    }
}

}  // namespace

LazyGoogleSafebrowsingApi_v3::LazyGoogleSafebrowsingApi_v3(int bits, boost::mutex* mutex) : _bits(bits), _mutex(mutex)
{
    lazyblobs::initialise(*this, "LazyGoogleSafebrowsingApi_v3");
}

int LazyGoogleSafebrowsingApi_v3::db_count() const
{
    return 1 << _bits;
}

unsigned int LazyGoogleSafebrowsingApi_v3::db_num_by_hash_prefix(const std::vector<unsigned char>& prefix) const
{
    return lazyblobs::slotOf(prefix, _bits);
}

bool LazyGoogleSafebrowsingApi_v3::looksSaneDBFileData(const std::string& data, int step)
{
    return lazyblobs::looksSane(data, step);
}

bool LazyGoogleSafebrowsingApi_v3::isSaneDBFileData(const std::string& data)
{
    return looksSaneDBFileData(data, 1);
}

void LazyGoogleSafebrowsingApi_v3::setDBFileData(int n, const std::string& data)
{
    lazyblobs::store(*this, n, data);
}

bool LazyGoogleSafebrowsingApi_v3::checkAndSetDBFileData(int n, const std::string& data, int step)
{
    return lazyblobs::checkAndStore(*this, n, data, step);
}

bool LazyGoogleSafebrowsingApi_v3::hasHashPrefix(const std::vector<unsigned char>& prefix)
{
    // The prefix length doubles as the record length. search() turns away keys under 4 bytes, so
    // holdsRecord() does not divide by zero.
    return lazyblobs::search(*this, prefix, prefix.size());
}

std::vector<std::string> LazyGoogleSafebrowsingApi_v3::fullHashes(const std::string& prefix)
{
    const std::string url = "https://" + tav::settings::sbV3Host() +
                            "/safebrowsing/gethash?client=api&key=" + tav::settings::apiKey() +
                            "&appver=1.5.2&pver=3.0";
    const std::string length = inttostr<int>(static_cast<int>(prefix.size()));
    // The size of one prefix, then the length of all prefixes; with a single prefix they are
    // equal. A 4-byte prefix gives "4:4", a line feed and the 4 raw bytes, 8 bytes in all.
    const std::string body = length + ":" + length + "\n" + prefix;

    // -1 is no HTTP status, so an answer whose status was not set is not parsed.
    int status = -1;
    std::string answer;
    try {
        answer = send_query("POST", url, body, status);
    } catch (...) {
        return std::vector<std::string>();
    }
    if (status != 200) {
        return std::vector<std::string>();
    }
    return parseFullHashesAnswer(answer);
}

// Walks the answer block by block: a header up to white space, the raw hashes, then the metadata
// entries if the header has a fourth field. A header "abc:32:2" is followed by one separator byte
// and 64 raw bytes, which add two hashes.
std::vector<std::string> LazyGoogleSafebrowsingApi_v3::parseFullHashesAnswer(const std::string& answer)
{
    std::vector<std::string> hashes;
    const size_t size = answer.size();
    size_t pos = 0;

    long long cacheLifetime = 0;  // read past, not used
    skipSpace(answer, pos);
    readNumber(answer, pos, size, cacheLifetime);

    for (;;) {
        skipSpace(answer, pos);
        if (pos >= size) {
            break;
        }
        const size_t headerBegin = pos;
        while (pos < size && !isSpace(answer[pos])) {
            ++pos;
        }
        const size_t headerEnd = pos;

        // list name ":" hash size ":" count, and possibly ":" and the metadata flag.
        const size_t firstColon = answer.find(':', headerBegin);
        // npos, or a colon found past headerEnd among the hash bytes, fails these comparisons, so
        // a missing field becomes an empty range and reads as 0. For "abc:32:1" at offset 0,
        // sizeBegin is 4, sizeEnd 6, countBegin 7 and countEnd 8, which is headerEnd, so there is
        // no metadata.
        const size_t sizeBegin = firstColon < headerEnd ? firstColon + 1 : headerEnd;
        const size_t secondColon = answer.find(':', sizeBegin);
        const size_t sizeEnd = secondColon < headerEnd ? secondColon : headerEnd;
        const size_t countBegin = secondColon < headerEnd ? secondColon + 1 : headerEnd;
        const size_t thirdColon = answer.find(':', countBegin);
        const size_t countEnd = thirdColon < headerEnd ? thirdColon : headerEnd;
        const bool hasMetadata = countEnd < headerEnd;

        long long hashSize = fieldValue(answer, sizeBegin, sizeEnd);
        if (hashSize < 0) {
            hashSize = 0;
        }
        const long long count = fieldValue(answer, countBegin, countEnd);
        // More hashes than the answer has bytes cannot be real; stopping here bounds both loops
        // below and keeps the hashes of earlier blocks.
        if (count < 0 || static_cast<unsigned long long>(count) > size) {
            break;
        }

        // One byte only, not skipSpace(): the hash bytes that follow are raw and may themselves
        // look like white space.
        if (pos < size) {
            ++pos;  // the byte that ends the header
        }
        // Hashes of no bytes can confirm nothing; counting them out one by one would let a short
        // answer of many such headers add millions of entries.
        for (long long i = 0; hashSize > 0 && i < count; ++i) {
            // pos does not pass size, so the subtraction cannot wrap. A hash cut off by the end is
            // dropped.
            if (static_cast<unsigned long long>(hashSize) > size - pos) {
                return hashes;
            }
            hashes.push_back(answer.substr(pos, static_cast<size_t>(hashSize)));
            pos += static_cast<size_t>(hashSize);
        }

        if (hasMetadata) {
            for (long long i = 0; i < count; ++i) {
                skipSpace(answer, pos);
                long long length = 0;
                if (!readNumber(answer, pos, size, length) || length < 0) {
                    return hashes;
                }
                // The extra 1 is the byte after the number. For "5", a line feed and "abcde", 6
                // bytes are skipped and pos lands just after the "e".
                if (static_cast<unsigned long long>(length) + 1 > size - pos) {
                    return hashes;
                }
                pos += static_cast<size_t>(length) + 1;  // the line feed and the metadata bytes
            }
        }
    }
    return hashes;
}

bool LazyGoogleSafebrowsingApi_v3::isLazyFraudURL(const std::string& url)
{
    const std::string canonical = canonicalizeURL(url);
    const std::vector<std::string> expressions = get_url_variations(canonical);
    for (const std::string& expression : expressions) {
        const std::string prefix = sha256sum_truncated(expression, 4);
        std::vector<unsigned char> prefixBytes;
        change_container(prefix, prefixBytes);
        if (!hasHashPrefix(prefixBytes)) {
            continue;
        }

        bool verdict;
        // Consulted only after a blob hit, so a URL whose prefixes have left the blobs is answered
        // false whatever the cache holds.
        const auto cached = _urlCache.find(canonical);
        if (cached != _urlCache.end()) {
            verdict = cached->second;
        } else {
            // Different expressions can share a 4-byte prefix, so only equality over all 32 bytes
            // makes the verdict true.
            const std::string full = sha256sum_truncated(expression, 32);
            verdict = false;
            for (const std::string& hash : fullHashes(prefix)) {
                if (hash == full) {
                    verdict = true;
                    break;
                }
            }
            _urlCache[canonical] = verdict;
        }
        if (verdict) {
            return true;
        }
    }
    return false;
}
