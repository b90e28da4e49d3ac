// The Safe Browsing list database: the protocol-v2 lists "goog-malware-shavar" and
// "googpub-phish-shavar" kept in SQLite, on one LocalSqliteDB connection.
//
// One object works on one connection, which outlives it. The facade builds two: one on the update
// connection (the update loop calls update()), one on the lookup connection (isFraudURL and
// isLazyFraudURL, which also stores the full hashes it fetches). Neither is locked: each object
// serves one thread at a time, and SQLite orders the two connections.
//
// The implementation is split by topic:
//   GoogleDB.cpp        construction, schema and reset, record writers, settings, update timing,
//                       service endpoints, the list request;
//   GoogleDBUpdate.cpp  the download protocol: request, answer, redirect chunk data, deletions;
//   GoogleDBLookup.cpp  host-key lookup, prefix matching, full-hash confirmation, Lookup API;
//   WireReaders.h       (internal) the pure readers of the wire formats those two act on.
//
// Host keys, hash prefixes and full hashes are raw bytes kept in TEXT columns with their exact
// length. Every value from outside reaches SQL as a bound parameter; table names are the only texts
// formatted into statements. Failures are std::runtime_error or std::logic_error.
#pragma once

#include "commons/GoogleSafebrowsingApi/LocalSqliteDB.h"

#include <functional>
#include <string>
#include <vector>

class GoogleDB {
public:
    // One add entry found for a URL (a candidate), or one cached full hash (num = add-chunk number,
    // prefix = the full-hash bytes, hostkey and url empty).
    struct ChunkEntry {
        int num = 0;
        std::string hostkey;  // 4 raw bytes
        std::string prefix;  // hash-prefix bytes; empty: the entry covers the whole host
        std::string list;  // list name
        std::string url;  // the lookup expression whose digest matched
    };

    // The list names the update downloads, in this order.
    static const char* const kMalwareList;  // "goog-malware-shavar"
    static const char* const kPhishList;  // "googpub-phish-shavar"

    GoogleDB(LocalSqliteDB& db, bool createTables);
    explicit GoogleDB(LocalSqliteDB& db);  // always creates the missing tables
    // Leaves the connection, its statements and the database alone.
    virtual ~GoogleDB();

    GoogleDB(const GoogleDB&) = delete;
    GoogleDB& operator=(const GoogleDB&) = delete;

    // --- schema ---------------------------------------------------------------------------------
    // Creates the seven tables and seven indexes that are missing; existing ones keep their rows.
    void createTables();
    // The service's reset: drops every index and table (settings included), then createTables().
    void clear();

    // --- record writers -------------------------------------------------------------------------
    void insertList(const std::string& name);
    // Starts a chunk batch: prepares the three insert statements (before the transaction begins,
    // since preparing rolls back an open transaction).
    void prepareInsertChunk();
    // One add ("a") or sub ("s") entry, inside the batch's transaction. Another type raises
    // std::runtime_error; outside a batch std::logic_error.
    void insertChunk(const std::string& list, const std::string& type, int num, int addNum, const std::string& hostkey,
                     const std::string& prefix);
    // Kept only when no full hash is stored for that add-chunk number yet (of any list).
    void insertFullHash(const std::string& list, unsigned int addNum, const std::string& hash);
    // All zero: the list's row is reset to 0, 0, 0. Otherwise the non-zero of last and wait are
    // set, or done alone when both are zero.
    void insertUpdateInfo(const std::string& list, unsigned int last, unsigned int wait, unsigned int done);

    // --- settings (table config, read only) -----------------------------------------------------
    std::string getConfig(const std::string& name);  // "" when absent
    bool isUpdateEnabled();  // "update_enabled": absent or empty = enabled
    // "force_update": absent or empty = not forced. The one reader of the setting: update() and the
    // update loop's turn both ask here.
    bool isDefaultForceUpdate();

    // --- update timing (wall-clock seconds) -----------------------------------------------------
    std::vector<std::string> getLists();
    int getUpdateTime(const std::string& list);  // last + wait, 0 without a row
    int getRemainedWaitTime(const std::string& list);  // never negative
    unsigned int secondsToUpdate();  // smallest wait over `lists`; 0 when none
    std::vector<std::string> getDownloadLists() const;

    // --- service endpoints (hosts and API key from the installation's settings) -----------------
    static std::string makeLookupURL();
    std::string makeGetlistURL() const;
    std::string makeGethashURL() const;
    std::string makeDownloadURL() const;
    // The lists the service offers; std::runtime_error when the request brings no answer.
    std::vector<std::string> getList() const;

    // --- protocol-v2 update (GoogleDBUpdate.cpp) -------------------------------------------------
    void update();  // update(isDefaultForceUpdate())
    void update(bool force);  // update(getDownloadLists(), force)
    void update(std::vector<std::string> const& lists, bool force);
    std::string getRanges(std::string const& list, std::string const& type);
    void parsePrimaryResponse(std::string const& body);
    // One redirect's chunk data, written in one transaction: all of it or none of it.
    void parseSecondaryResponse(std::string const& list, std::string const& data);
    // Decodes one chunk body; only valid inside parseSecondaryResponse's batch.
    void writeChunk(std::string const& list, std::string const& type, unsigned int num, unsigned int hashLen,
                    std::string const& data);
    void deleteChunks(std::string const& list, std::string const& type, std::string const& ranges);
    std::vector<std::string> explodeChunks(std::string const& ranges);
    void load(std::string const& list, std::string const& path);

    // --- lookups (GoogleDBLookup.cpp) ------------------------------------------------------------
    // Appends the add entries filed under the host's key (useDb) or one empty entry when the key is
    // in its host-key file (!useDb); 2 when `entries` is not empty afterwards, else 0.
    int hostkeyLookup(std::string const& host, std::vector<ChunkEntry>& entries, bool useDb) const;
    // 1 when the URL has candidates, which `entries` then holds.
    int isFraudURL(std::string const& url, std::vector<ChunkEntry>& entries, bool useDb) const;
    int isFraudURL(std::string const& url) const;

    // --- confirmation (GoogleDBLookup.cpp) -------------------------------------------------------
    std::vector<ChunkEntry> getFullHashes(std::string const& list, unsigned int addNum);
    // The verdict: 1 listed (outUrl = matched expression, outList = list), 0 with outList "OK" for
    // a URL without candidates, 0 with both outputs unchanged when no full hash confirms.
    int isFraudURL(std::string const& url, bool full, std::string* outUrl, std::string* outList);
    int isFraudURL(std::string const& url, bool full, std::string& outUrl, std::string& outList);
    int isFraudURL(std::string const& url, bool full, std::string& outUrl);
    int isFraudURL(std::string const& url, bool full);
    // Reads a full-hash answer ("list:addNum:length\n" + that many bytes, repeated) and hands each
    // record over as it is read. A line that is no entry header, or data running past the answer,
    // ends the reading; a number that does not read raises std::logic_error.
    static void readFullHashAnswer(std::string const& answer, std::function<void(ChunkEntry const&)> const& onRecord);
    // The Lookup API: true exactly when the service answers with a body.
    static bool lookupFraudURL(std::string const& url);
    // Host key in the host-key files, confirmed by the Lookup API.
    bool isLazyFraudURL(std::string const& url) const;

private:
    // Drops the three insert statements of the current batch and forgets them.
    void dropInsertStatements();
    // The content of host-key file n, read once per object.
    const std::string& hostKeyFile(unsigned int n) const;

    LocalSqliteDB& _localDb;
    LocalSqliteDB::Statement* _insertUrlStatement;
    LocalSqliteDB::Statement* _insertAChunkStatement;
    LocalSqliteDB::Statement* _insertSChunkStatement;
    bool _force;
    bool _chunkWritten;
    mutable std::vector<bool> _prefixFileLoaded;
    mutable std::vector<std::string> _prefixFileData;
};
