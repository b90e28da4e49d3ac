// GoogleDB: the lookup side. A URL is canonicalised; the host key of its host selects the add
// entries that no sub entry cancels; entries whose prefix matches a lookup expression become
// candidates; candidates are confirmed with full hashes (cached in full_hashes or fetched with one
// full-hash request), or, for the lazy check, the host key is sought in the host-key files and the
// Lookup API decides.
//
// Digests are 32 bytes. A prefix or full-hash datum of another length is never compared past the
// digest's end (see matchesDigest).
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include "NUXInterface.h"
#include "commons/Digest.h"
#include "commons/FileUtils.h"
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"
#include "commons/GoogleSafebrowsingApi/GoogleDBSql.h"
#include "commons/GoogleSafebrowsingApi/UrlVariations.h"
#include "commons/GoogleSafebrowsingApi/WireReaders.h"
#include "commons/HttpQuery.h"
#include "commons/Settings.h"
#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

#include <algorithm>
#include <cstring>

using namespace gdbsql;
using Statement = LocalSqliteDB::Statement;
using StatementDropper = LocalSqliteDB::StatementDropper;

namespace {

const size_t kDigestLength = 32;
const size_t kHostKeyLength = 4;

// The host expression of a host: its last three labels (both of two) and "/"; "" for fewer labels.
std::string hostExpression(const std::string& host)
{
    std::vector<std::string> labels = explode(".", host);
    if (labels.size() < 2)
        return std::string();
    std::vector<std::string> last(labels.end() - std::min<size_t>(3, labels.size()), labels.end());
    return implode(".", last) + "/";
}

// Whether a prefix or full-hash datum confirms a 32-byte digest. Up to 32 bytes: the digest's first
// bytes must equal it. Longer data holds several 32-byte hashes back to back (protocol v2); any of
// them equal to the digest confirms, and a trailing partial hash is ignored. Empty data confirms
// nothing.
bool matchesDigest(const std::string& data, const std::string& digest)
{
    if (data.empty())
        return false;
    if (data.size() <= kDigestLength)
        return std::memcmp(data.data(), digest.data(), data.size()) == 0;
    for (size_t at = 0; at + kDigestLength <= data.size(); at += kDigestLength)
        if (std::memcmp(data.data() + at, digest.data(), kDigestLength) == 0)
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Host keys

const std::string& GoogleDB::hostKeyFile(unsigned int n) const
{
    if (!_prefixFileLoaded[n]) {
        std::string path = tav::settings::hostKeyFilePath(static_cast<int>(n));
        std::string data;
        if (!file_to_string(data, path)) {
            // No file: no key. The slot stays unloaded so that a file written later is read then.
            NUX_Print(1, 0, "ERROR: GoogleDB::hostkeyLookup(): can't read host-key file %s\n", path.c_str());
            _prefixFileData[n].clear();
            return _prefixFileData[n];
        }
        _prefixFileData[n].swap(data);
        _prefixFileLoaded[n] = true;
    }
    return _prefixFileData[n];
}

int GoogleDB::hostkeyLookup(std::string const& host, std::vector<ChunkEntry>& entries, bool useDb) const
{
    const std::string expression = hostExpression(host);
    if (expression.empty())
        return 0;
    const std::string hostkey = sha256sum_truncated(expression, kHostKeyLength);

    if (!useDb) {
        const std::string& keys = hostKeyFile(static_cast<unsigned char>(hostkey[0]) >> 7);
        // Sorted fixed-size keys: binary search, bytes after the last whole key ignored.
        size_t lo = 0, hi = keys.size() / kHostKeyLength;
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            int c = std::memcmp(keys.data() + mid * kHostKeyLength, hostkey.data(), kHostKeyLength);
            if (c == 0) {
                entries.push_back(ChunkEntry());
                break;
            }
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return entries.empty() ? 0 : 2;
    }

    Statement& query = _localDb.prepareQuery(
        format("SELECT a.num, u.hostkey, u.prefix, l.name FROM %s AS a, %s AS u, %s AS l WHERE a.id_list=l.id AND "
               "u.hostkey=? AND a.id_url=u.id AND (u.prefix='' OR NOT EXISTS (SELECT 1 FROM %s AS s WHERE "
               "a.id_list=s.id_list AND a.id_url=s.id_url AND a.num=s.add_num));",
               kAChunks, kUrls, kLists, kSChunks));
    StatementDropper drop(query);
    query.bindText(hostkey);
    while (query.next()) {
        ChunkEntry entry;
        entry.num = query.intColumn();
        entry.hostkey = query.textColumn();
        entry.prefix = query.textColumn();
        entry.list = query.textColumn();
        entries.push_back(std::move(entry));
    }
    return entries.empty() ? 0 : 2;
}

int GoogleDB::isFraudURL(std::string const& url, std::vector<ChunkEntry>& entries, bool useDb) const
{
    const std::string canonical = canonicalizeURL(url);
    if (canonical.empty())
        return 0;
    const std::string host = host_from_url(canonical);
    entries.clear();
    if (hostkeyLookup(host, entries, useDb) == 0)
        return 0;
    if (!useDb)
        return 1;

    const std::vector<std::string> expressions = get_url_variations(canonical);
    std::vector<std::string> digests;
    digests.reserve(expressions.size());
    for (const std::string& expression : expressions)
        digests.push_back(sha256sum(expression));

    std::vector<ChunkEntry> kept;
    for (ChunkEntry& entry : entries) {
        for (size_t i = 0; i < expressions.size(); ++i) {
            // An empty prefix covers the whole host: the first expression. A prefix longer than a
            // digest matches nothing.
            const std::string& prefix = entry.prefix;
            if (prefix.size() > kDigestLength)
                break;
            if (prefix.empty() || std::memcmp(prefix.data(), digests[i].data(), prefix.size()) == 0) {
                entry.url = expressions[i];
                kept.push_back(entry);
                break;
            }
        }
    }
    entries.swap(kept);
    return entries.empty() ? 0 : 1;
}

int GoogleDB::isFraudURL(std::string const& url) const
{
    std::vector<ChunkEntry> entries;
    return isFraudURL(url, entries, true);
}

// ---------------------------------------------------------------------------------------------
// Full-hash confirmation

std::vector<GoogleDB::ChunkEntry> GoogleDB::getFullHashes(std::string const& list, unsigned int addNum)
{
    Statement& query = _localDb.prepareQuery(
        format("SELECT h.add_num, h.prefix, l.name FROM %s AS h, %s AS l WHERE h.add_num=? AND h.id_list=l.id AND "
               "l.name=?;",
               kFullHashes, kLists));
    StatementDropper drop(query);
    query.bindInt(static_cast<int>(addNum)).bindText(list);
    std::vector<ChunkEntry> records;
    while (query.next()) {
        ChunkEntry record;
        record.num = query.intColumn();
        record.prefix = query.textColumn();
        record.list = query.textColumn();
        records.push_back(std::move(record));
    }
    return records;
}

void GoogleDB::readFullHashAnswer(std::string const& answer, std::function<void(ChunkEntry const&)> const& onRecord)
{
    gdbwire::LineReader reader(answer);
    std::string line;
    while (reader.nextLine(line)) {
        std::vector<std::string> fields = explode(":", line);
        if (fields.size() != 3)
            return;  // "e:pleaserekey" and anything else that is no entry header end the reading
        ChunkEntry record;
        record.list = fields[0];
        record.num = static_cast<int>(from_string<unsigned int>(fields[1]));
        unsigned int length = from_string<unsigned int>(fields[2]);
        if (!reader.take(length, record.prefix))
            return;  // the data would run past the answer: the entry is dropped
        onRecord(record);
    }
}

int GoogleDB::isFraudURL(std::string const& url, bool full, std::string* outUrl, std::string* outList)
{
    std::vector<ChunkEntry> candidates;
    if (isFraudURL(url, candidates, true) == 0) {
        *outUrl = url;
        *outList = "OK";
        return 0;
    }
    if (!full) {
        *outUrl = candidates[0].url;
        *outList = candidates[0].list;
        return 1;
    }

    auto match = [&](const std::vector<ChunkEntry>& records) {
        int result = 0;
        for (const ChunkEntry& candidate : candidates) {
            const std::string digest = sha256sum(candidate.url);
            for (const ChunkEntry& record : records) {
                if (record.list == candidate.list && record.num == candidate.num &&
                    matchesDigest(record.prefix, digest)) {
                    *outUrl = candidate.url;
                    *outList = candidate.list;
                    result = 1;
                }
            }
        }
        return result;
    };

    // The cache keeps one record per add chunk, so records of the candidates' chunks may have
    // been stored for other URLs of those chunks. They decide only when they confirm; otherwise
    // the service is asked.
    std::vector<ChunkEntry> cached;
    for (const ChunkEntry& candidate : candidates) {
        std::vector<ChunkEntry> records = getFullHashes(candidate.list, static_cast<unsigned int>(candidate.num));
        cached.insert(cached.end(), records.begin(), records.end());
    }
    if (!cached.empty() && match(cached))
        return 1;

    if (candidates[0].prefix.empty()) {
        // The whole host is listed: no full hash needed.
        *outList = candidates[0].list;
        const std::string& expression = candidates[0].url;
        // Without its last byte on purpose: a whole-host expression is the host and "/", and the
        // caller is given the host alone.
        *outUrl = expression.empty() ? expression : expression.substr(0, expression.size() - 1);
        return 1;
    }

    std::string prefixes;
    size_t lastLength = 0;
    for (const ChunkEntry& candidate : candidates) {
        if (candidate.prefix.empty())
            break;
        prefixes += candidate.prefix;
        lastLength = candidate.prefix.size();
    }
    const std::string body = to_string<unsigned int>(static_cast<unsigned int>(lastLength)) + ":" +
                             to_string<unsigned int>(static_cast<unsigned int>(prefixes.size())) + "\n" + prefixes;
    int status = 0;
    const std::string answer = send_query("POST", makeGethashURL(), body, status);
    if (status != 200)
        return 0;
    std::vector<ChunkEntry> fetched;
    readFullHashAnswer(answer, [&](const ChunkEntry& record) {
        fetched.push_back(record);
        insertFullHash(record.list, static_cast<unsigned int>(record.num), record.prefix);
    });
    if (fetched.empty())
        return 0;
    return match(fetched);
}

int GoogleDB::isFraudURL(std::string const& url, bool full, std::string& outUrl, std::string& outList)
{
    return isFraudURL(url, full, &outUrl, &outList);
}

int GoogleDB::isFraudURL(std::string const& url, bool full, std::string& outUrl)
{
    std::string list;
    return isFraudURL(url, full, outUrl, list);
}

int GoogleDB::isFraudURL(std::string const& url, bool full)
{
    std::string matched;
    return isFraudURL(url, full, matched);
}

// ---------------------------------------------------------------------------------------------
// Lookup API and the lazy check

bool GoogleDB::lookupFraudURL(std::string const& url)
{
    const std::string canonical = canonicalizeURL(url);
    if (canonical.empty())
        return false;
    int status = 0;
    send_query("POST", makeLookupURL(), to_string<int>(1) + "\n" + canonical, status);
    return status == 200;
}

bool GoogleDB::isLazyFraudURL(std::string const& url) const
{
    std::vector<ChunkEntry> entries;
    if (isFraudURL(url, entries, false) == 0)
        return false;
    return lookupFraudURL(url);
}
