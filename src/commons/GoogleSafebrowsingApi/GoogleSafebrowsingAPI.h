// The Safe Browsing facade the host holds: URL checks against the local list database, and the
// update loop that keeps the lists current.
//
// The implementation opens the list database file (tav::settings::listDatabasePath()) twice: one
// connection and GoogleDB for lookups, one for the update loop, so the two never share an object;
// SQLite orders their use of the file.
//
// The library starts no thread. The host, in this order:
//   GoogleSafebrowsingAPI api;                                 // the database directory must exist
//   std::thread loop(&GoogleSafebrowsingAPI::GoogleSafebrowsingAPIImpl::update_thread, api.impl());
//   api.isFraudURL(url, listName);                             // one lookup call at a time
//   api.impl()->_stopUpdate = true; loop.join();               // before the facade is destroyed
#pragma once

#include <atomic>
#include <string>

class GoogleDB;
class LocalSqliteDB;

class GoogleSafebrowsingAPI {
public:
    class GoogleSafebrowsingAPIImpl {
    public:
        GoogleSafebrowsingAPIImpl();
        // Lookup GoogleDB, update GoogleDB, lookup connection, update connection; a connection's
        // error on closing reaches the caller.
        ~GoogleSafebrowsingAPIImpl() noexcept(false);

        GoogleSafebrowsingAPIImpl(const GoogleSafebrowsingAPIImpl&) = delete;
        GoogleSafebrowsingAPIImpl& operator=(const GoogleSafebrowsingAPIImpl&) = delete;

        int isFraudURL(const std::string& url, bool full, std::string& outUrl, std::string& outList);
        bool isLazyFraudURL(const std::string& url);

        // The update loop, a thread start routine taking the implementation object. Every turn
        // reads "force_update", pauses 3 seconds and updates when forced or when a list is due.
        // Errors are logged and the loop goes on; it returns null once `_stopUpdate` is seen
        // (before the first turn and between turns).
        static void* update_thread(void* impl);

        // Public owning pointers on purpose: the host reaches the connections and sets _stopUpdate
        // itself; the destructor deletes them.
        LocalSqliteDB* _lookupDb;
        LocalSqliteDB* _updateDb;
        GoogleDB* _lookupGoogleDb;
        GoogleDB* _updateGoogleDb;
        std::atomic<bool> _stopUpdate;
    };

    GoogleSafebrowsingAPI();
    // Neither stops nor waits for an update loop: the host joins its thread first.
    ~GoogleSafebrowsingAPI() noexcept(false);

    GoogleSafebrowsingAPI(const GoogleSafebrowsingAPI&) = delete;
    GoogleSafebrowsingAPI& operator=(const GoogleSafebrowsingAPI&) = delete;

    // 1 and the list's name for a listed URL, 0 and "OK" for a URL without candidates, 0 with
    // `listName` unchanged when no full hash confirms a candidate.
    int isFraudURL(const std::string& url, std::string& listName);
    int isFraudURL(const std::string& url);
    // Host key in the host-key files, confirmed by the Lookup API.
    bool isLazyFraudURL(const std::string& url);

    // The implementation object, for the update loop's thread and its stop flag.
    GoogleSafebrowsingAPIImpl* impl() const { return _pImpl; }

private:
    GoogleSafebrowsingAPIImpl* _pImpl;
};
