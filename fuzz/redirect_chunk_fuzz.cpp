// Redirect chunk data into a real list database in a temporary file: whatever the bytes, the
// redirect is written whole or not at all, no transaction or statement is left behind, and no
// read goes past the data.
#include "NuxCapture.h"
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
    // The run's scratch database goes when the run ends.
    ~Database()
    {
        delete gdb;
        delete conn;
        std::filesystem::remove_all(dir);
    }
};

Database& database()
{
    static Database db;
    return db;
}

// A ranges text of the download request: runs "n" or "a-b" (a < b) joined by ",", of unsigned
// numbers, each run starting above the end of the one before plus one.
bool wellFormedRanges(const std::string& ranges)
{
    if (ranges.empty())
        return true;
    unsigned long long previous = 0;
    bool first = true;
    size_t pos = 0;
    while (pos <= ranges.size()) {
        size_t comma = ranges.find(',', pos);
        std::string piece = ranges.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        size_t dash = piece.find('-');
        std::string low = piece.substr(0, dash), high = dash == std::string::npos ? low : piece.substr(dash + 1);
        for (const std::string* n : {&low, &high})
            if (n->empty() || n->size() > 10 || n->find_first_not_of("0123456789") != std::string::npos)
                return false;
        unsigned long long a = std::stoull(low), b = std::stoull(high);
        if (a > 4294967295ull || b > 4294967295ull || (dash != std::string::npos && a >= b) ||
            (!first && a <= previous + 1))
            return false;
        previous = b;
        first = false;
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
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
    for (const char* type : {"a", "s"})
        if (!wellFormedRanges(db.gdb->getRanges("goog-malware-shavar", type)))
            abort();
    if (++db.runs % 512 == 0) {
        db.gdb->clear();
        db.gdb->insertList("goog-malware-shavar");
    }
    return 0;
}
