#include "commons/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tav {
namespace settings {
namespace {

std::string fromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return (value && *value) ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string dbDir()
{
    return fromEnvironment("TAV_DB_DIR", "/qelda/Palvex/db");
}
std::string tmpDir()
{
    return fromEnvironment("TAV_TMP_DIR", "/tmp");
}
std::string sbHost()
{
    return fromEnvironment("TAV_SB_HOST", "safebrowsing.clients.google.com");
}
std::string sbLookupHost()
{
    return fromEnvironment("TAV_SB_LOOKUP_HOST", "sb-ssl.google.com");
}
std::string sbV3Host()
{
    return fromEnvironment("TAV_SB_V3_HOST", "safebrowsing.googleapis.com");
}
std::string searchHost()
{
    return fromEnvironment("TAV_SEARCH_HOST", "www.googleapis.com");
}
std::string apiKey()
{
    return fromEnvironment("TAV_API_KEY", "");
}
std::string searchCx()
{
    return fromEnvironment("TAV_SEARCH_CX", "");
}
std::string caBundle()
{
    return fromEnvironment("TAV_CA_BUNDLE", "");
}

int httpTimeout()
{
    const int fallback = 60;
    const char* value = std::getenv("TAV_HTTP_TIMEOUT");
    // strtol alone would accept blanks and a sign in front; a limit is digits only.
    if (!value || *value < '0' || *value > '9') {
        return fallback;
    }
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || seconds <= 0 || seconds > INT_MAX) {
        return fallback;
    }
    return static_cast<int>(seconds);
}

std::string listDatabasePath()
{
    return dbDir() + "/gdb.db";
}
std::string hostKeyFilePath(int n)
{
    return dbDir() + "/prefix/" + std::to_string(n);
}
std::string deviceLogPath()
{
    return dbDir() + "/log.txt";
}

}  // namespace settings
}  // namespace tav
