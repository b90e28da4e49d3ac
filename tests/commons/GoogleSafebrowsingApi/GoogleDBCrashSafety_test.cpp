// A process killed while it writes a redirect's chunk data leaves a sound file holding all or none
// of that redirect.
#include "commons/GoogleSafebrowsingApi/GoogleDB.h"
#include "support/SafeBrowsingService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const kList = "goog-malware-shavar";

// Builds one add chunk of hosts x 250 four-byte prefixes, so 400 hosts give 100,000 entries. The
// chunk number is part of every digested string, so no two chunks digest the same text.
std::string bulkChunk(unsigned num, unsigned hosts)
{
    std::vector<tavtest::AddEntry> entries;
    for (unsigned h = 0; h < hosts; ++h) {
        tavtest::AddEntry entry{tavtest::digestPrefix(std::to_string(num) + "host" + std::to_string(h)), {}};
        for (unsigned p = 0; p < 250; ++p)
            entry.prefixes.push_back(
                tavtest::digestPrefix(std::to_string(num) + "/" + std::to_string(h) + "/" + std::to_string(p)));
        entries.push_back(entry);
    }
    return tavtest::chunkData("a", num, 4, tavtest::encodeAddBody(entries));
}

// Returns -1 when stat fails, so a missing file and an empty one both count as "not yet" in the
// wait loop below.
long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

TEST(GoogleDBCrashSafety, KillInsideARedirectTransaction)
{
    const std::string redirect = bulkChunk(2, 400) + bulkChunk(3, 400) + bulkChunk(4, 400);  // 300,000 entries
    int killedInside = 0;
    for (int delayMs : {0, 150, 400}) {
        tavtest::TempDir dir;
        const std::string path = dir.file("gdb.db");
        {
            // The inner scope closes this connection before fork(), because an open SQLite
            // connection must not be carried into a child process.
            std::unique_ptr<LocalSqliteDB> conn(new LocalSqliteDB(path));
            GoogleDB gdb(*conn);
            gdb.insertList(kList);
            gdb.parseSecondaryResponse(kList, bulkChunk(1, 4));  // committed before the crash
        }

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LocalSqliteDB* conn = new LocalSqliteDB(path);
            GoogleDB gdb(*conn);
            gdb.parseSecondaryResponse(kList, redirect);
            // _exit skips static destructors and exit handlers, which belong to the parent's test
            // run.
            _exit(0);
        }
        // The rollback journal appears with the transaction's first write.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The deadline keeps the test from hanging if no journal is ever seen.
        while (fileSize(path + "-journal") <= 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        int status = 0;
        // With WNOHANG a result of 0 means the child has not exited yet, so the kill below hits a
        // live process.
        bool running = waitpid(child, &status, WNOHANG) == 0;
        kill(child, SIGKILL);
        // Waits until the child is really gone, so its file locks are released before the database
        // is opened again.
        waitpid(child, &status, 0);

        std::unique_ptr<LocalSqliteDB> conn(new LocalSqliteDB(path));
        LocalSqliteDB::Statement& check = conn->prepareQuery("PRAGMA integrity_check;");
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.textColumn(), "ok") << delayMs;
        conn->dropStatement(check);
        GoogleDB gdb(*conn);
        const std::string ranges = gdb.getRanges(kList, "a");
        EXPECT_TRUE(ranges == "1" || ranges == "1-4") << ranges;
        LocalSqliteDB::Statement& count = conn->prepareQuery("SELECT COUNT(*) FROM a_chunks;");
        ASSERT_TRUE(count.next());
        const int rows = count.intColumn();
        conn->dropStatement(count);
        // Chunk 1 gives 4 x 250 = 1000 rows; the whole redirect adds 3 x 400 x 250 = 300,000. Any
        // other count would be a half-stored redirect.
        EXPECT_TRUE(rows == 1000 || rows == 301000) << rows;
        if (running && rows == 1000)
            ++killedInside;
    }
    EXPECT_GE(killedInside, 1);  // at least one kill landed inside the transaction
}
