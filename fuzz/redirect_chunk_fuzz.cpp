// Redirect chunk data into a real list database in a temporary file: whatever the bytes, the
// redirect is written whole or not at all, no transaction or statement is left behind, and no
// read goes past the data.
#include "GoogleSafebrowsingApi/GoogleDB.h"
#include "NuxCapture.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

struct Database {
    std::string dir;
    LocalSqliteDB* conn;
    GoogleDB* gdb;
    unsigned runs = 0;

    Database()
    {
        nuxstub_set_echo(0);  // a dropped redirect is logged on every run
        char pattern[] = "/tmp/redirect_fuzz_XXXXXX";
        dir = mkdtemp(pattern);
        conn = new LocalSqliteDB(dir + "/gdb.db");
        sqlite3_exec(conn->handle(), "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        gdb = new GoogleDB(*conn);
        gdb->insertList("goog-malware-shavar");
    }
};

Database& database()
{
    static Database db;
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Database& db = database();
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        db.gdb->parseSecondaryResponse("goog-malware-shavar", input);
    } catch (const std::runtime_error&) {
    } catch (const std::logic_error&) {
    }
    if (db.conn->inTransaction() || db.conn->statementCount() != 0)
        abort();
    if (++db.runs % 512 == 0) {
        db.gdb->clear();
        db.gdb->insertList("goog-malware-shavar");
    }
    return 0;
}
