// Settings of the installation: where the databases live, which services are spoken to, and the
// credentials for them. Each is read from an environment variable on every call, so an installation
// (or a test) sets it without rebuilding; the defaults are those of the device. No secret has a default.
#pragma once

#include <string>

namespace tav {
namespace settings {

std::string dbDir();  // TAV_DB_DIR, default "/qelda/Palvex/db"
std::string tmpDir();  // TAV_TMP_DIR, default "/tmp"
std::string sbHost();  // TAV_SB_HOST: Safe Browsing protocol-v2 host[:port]
std::string sbLookupHost();  // TAV_SB_LOOKUP_HOST: Lookup API host[:port]
std::string sbV3Host();  // TAV_SB_V3_HOST: protocol-v3 host[:port]
std::string searchHost();  // TAV_SEARCH_HOST: custom-search host[:port]
std::string apiKey();  // TAV_API_KEY, default ""
std::string searchCx();  // TAV_SEARCH_CX, default ""
std::string caBundle();  // TAV_CA_BUNDLE; "" means the system's bundle
// TAV_HTTP_TIMEOUT: seconds a request may go without progress (connecting, then moving less than a
// byte a second) before it fails; default 60. Only a plain decimal number from 1 to INT_MAX counts:
// anything else (empty, signed, zero, with other characters, too large) means the default.
int httpTimeout();

// Files inside the database directory.
std::string listDatabasePath();  // dbDir() + "/gdb.db"
std::string hostKeyFilePath(int n);  // dbDir() + "/prefix/" + n
std::string deviceLogPath();  // dbDir() + "/log.txt"

}  // namespace settings
}  // namespace tav
