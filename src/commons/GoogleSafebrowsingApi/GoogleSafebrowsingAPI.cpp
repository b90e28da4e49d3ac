#include "commons/GoogleSafebrowsingApi/GoogleSafebrowsingAPI.h"

#include "NUXInterface.h"
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "commons/GoogleSafebrowsingApi/LocalSqliteDB.h"
#include "commons/GoogleSafebrowsingApi/UpdatePause.h"
#include "commons/Settings.h"

#include <cassert>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>

using Impl = GoogleSafebrowsingAPI::GoogleSafebrowsingAPIImpl;

// ---------------------------------------------------------------------------------------------
// Implementation

Impl::GoogleSafebrowsingAPIImpl()
    : _lookupDb(nullptr), _updateDb(nullptr), _lookupGoogleDb(nullptr), _updateGoogleDb(nullptr), _stopUpdate(false)
{
    const std::string path = tav::settings::listDatabasePath();
    // Owned by guards until every part stands, so a failure leaves nothing open.
    std::unique_ptr<LocalSqliteDB> lookupDb(new LocalSqliteDB(path));
    std::unique_ptr<LocalSqliteDB> updateDb(new LocalSqliteDB(path));
    std::unique_ptr<GoogleDB> lookupGoogleDb(new GoogleDB(*lookupDb));
    std::unique_ptr<GoogleDB> updateGoogleDb(new GoogleDB(*updateDb));
    _lookupDb = lookupDb.release();
    _updateDb = updateDb.release();
    _lookupGoogleDb = lookupGoogleDb.release();
    _updateGoogleDb = updateGoogleDb.release();
}

Impl::~GoogleSafebrowsingAPIImpl() noexcept(false)
{
    delete _lookupGoogleDb;
    delete _updateGoogleDb;
    // Both connections are closed even when the first one's closing fails.
    std::exception_ptr first;
    try {
        delete _lookupDb;
    } catch (...) {
        first = std::current_exception();
    }
    try {
        delete _updateDb;
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}

int Impl::isFraudURL(const std::string& url, bool full, std::string& outUrl, std::string& outList)
{
    return _lookupGoogleDb->isFraudURL(url, full, outUrl, outList);
}

bool Impl::isLazyFraudURL(const std::string& url)
{
    return _lookupGoogleDb->isLazyFraudURL(url);
}

void* Impl::update_thread(void* impl)
{
    Impl* self = static_cast<Impl*>(impl);
    if (self->_stopUpdate)
        return nullptr;
    for (;;) {
        bool forced = false;
        try {
            forced = self->_updateGoogleDb->isDefaultForceUpdate();
        } catch (const std::exception& e) {
            NUX_Print(1, 0, "ERROR: Exception in update thread: %s\n", e.what());
        }
        std::this_thread::sleep_for(updatepause::current());  // 3 seconds for every host
        try {
            if (forced || self->_updateGoogleDb->secondsToUpdate() == 0)
                self->_updateGoogleDb->update();
        } catch (const std::exception& e) {
            NUX_Print(1, 0, "ERROR: Exception in update thread: %s\n", e.what());
        }
        if (self->_stopUpdate)
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Facade

GoogleSafebrowsingAPI::GoogleSafebrowsingAPI() : _pImpl(new GoogleSafebrowsingAPIImpl()) {}

GoogleSafebrowsingAPI::~GoogleSafebrowsingAPI() noexcept(false)
{
    assert(_pImpl != NULL);
    delete _pImpl;
}

int GoogleSafebrowsingAPI::isFraudURL(const std::string& url, std::string& listName)
{
    std::string matched;
    return _pImpl->isFraudURL(url, true, matched, listName);
}

int GoogleSafebrowsingAPI::isFraudURL(const std::string& url)
{
    std::string listName;
    return isFraudURL(url, listName);
}

bool GoogleSafebrowsingAPI::isLazyFraudURL(const std::string& url)
{
    return _pImpl->isLazyFraudURL(url);
}
