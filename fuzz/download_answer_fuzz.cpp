// Download answers carried out on a real list database. Every redirect fetch is sent through a
// proxy on a closed loopback port, so the harness never leaves the machine and the fetched data is
// empty; what is fuzzed is the reading of the lines: wait times, list names, deletions, reset.
#include "NuxCapture.h"
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int closedLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

struct Database {
    std::string dir;
    LocalSqliteDB* conn;
    GoogleDB* gdb;

    Database()
    {
        const std::string proxy = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
        setenv("http_proxy", proxy.c_str(), 1);
        setenv("HTTP_PROXY", proxy.c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
        nuxstub_set_echo(0);
        char pattern[] = "/tmp/download_fuzz_XXXXXX";
        dir = mkdtemp(pattern);
        conn = new LocalSqliteDB(dir + "/gdb.db");
        sqlite3_exec(conn->handle(), "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        gdb = new GoogleDB(*conn);
    }
    // The run's scratch database goes when the run ends.
    ~Database()
    {
        delete gdb;
        delete conn;
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Database db;
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        db.gdb->parsePrimaryResponse(input);
    } catch (const std::runtime_error&) {
    } catch (const std::logic_error&) {
    }
    if (db.conn->inTransaction() || db.conn->statementCount() != 0)
        abort();
    return 0;
}
