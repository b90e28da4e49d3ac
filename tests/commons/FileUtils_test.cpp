#include "commons/FileUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

struct UmaskGuard {
    explicit UmaskGuard(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskGuard() { ::umask(previous); }
    mode_t previous;
};

const char kRaw[] = "zero\0one\xff\n\r";
const std::string kBytes(kRaw, sizeof kRaw - 1);

}  // namespace

TEST(TempFileTest, CreatesAPrivateUniqueFile)
{
    tavtest::TempDir dir;
    UmaskGuard open(0);  // the file must be private even when the process mask is not
    TempFile a(dir.path(), "rule", true);
    TempFile b(dir.path(), "rule", true);

    EXPECT_NE(a._path, b._path);
    for (const TempFile* f : {&a, &b}) {
        ASSERT_EQ(f->_path.size(), dir.path().size() + 1 + 4 + 6);
        EXPECT_EQ(f->_path.substr(0, dir.path().size() + 5), dir.path() + "/rule");
        EXPECT_NE(f->_path.substr(f->_path.size() - 6), "XXXXXX");  // replaced by the real name
        struct stat st;
        ASSERT_EQ(::stat(f->_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    EXPECT_EQ(currentUmask(), 0u);

    ASSERT_EQ(::write(a._fd, kBytes.data(), kBytes.size()), static_cast<ssize_t>(kBytes.size()));
    EXPECT_EQ(tavtest::readFile(a._path), kBytes);
}

TEST(TempFileTest, RemoveFlagDecidesWhatStays)
{
    tavtest::TempDir dir;
    std::string removed, kept;
    int keptFd = -1;
    {
        TempFile r(dir.path(), "", true);
        TempFile k(dir.path(), "", false);
        removed = r._path;
        kept = k._path;
        keptFd = k._fd;
        EXPECT_EQ(r._path.size(), dir.path().size() + 7);  // directly in the directory, six characters
    }
    EXPECT_FALSE(tavtest::fileExists(removed));
    EXPECT_TRUE(tavtest::fileExists(kept));
    EXPECT_EQ(::fcntl(keptFd, F_GETFD), -1);  // closed either way
}

TEST(TempFileTest, MissingDirectoryThrowsAndKeepsTheMask)
{
    tavtest::TempDir dir;
    UmaskGuard mask(022);
    const std::string missing = dir.file("missing");
    try {
        TempFile f(missing, "p", true);
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't create temporary file in " + missing);
    }
    EXPECT_EQ(currentUmask(), 022u);
}

TEST(WholeFileTest, RoundTripWithZeroBytes)
{
    tavtest::TempDir dir;
    const std::string path = dir.file("f");
    EXPECT_TRUE(string_to_file(std::string(5000, 'x'), path));
    EXPECT_TRUE(string_to_file(kBytes, path));  // truncates
    std::string out = "old";
    EXPECT_TRUE(file_to_string(out, path));
    EXPECT_EQ(out, kBytes);
    EXPECT_EQ(file_to_string(path), kBytes);

    EXPECT_TRUE(string_to_file("", path));
    out = "old";
    EXPECT_TRUE(file_to_string(out, path));
    EXPECT_EQ(out, "");
}

TEST(WholeFileTest, FailuresAreReported)
{
    tavtest::TempDir dir;
    EXPECT_FALSE(string_to_file("x", dir.file("missing/f")));
    EXPECT_FALSE(string_to_file("x", dir.path()));
    EXPECT_FALSE(tavtest::fileExists(dir.file("missing")));

    for (const std::string& path : {dir.file("missing"), dir.path()}) {
        std::string out = "unchanged";
        EXPECT_FALSE(file_to_string(out, path)) << path;
        EXPECT_EQ(out, "unchanged");
        try {
            file_to_string(path);
            ADD_FAILURE() << "no throw for " << path;
        } catch (const std::string& message) {
            EXPECT_EQ(message, "file_to_string: Can't read file: " + path);
        }
    }
}

TEST(DiagnosticsTest, FreeMemoryIsLoggedAndNotWrapped)
{
    tavtest::LogCapture log;
    const size_t bytes = getFreeMemory();
    const size_t reference =
        static_cast<size_t>(sysconf(_SC_AVPHYS_PAGES)) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_GT(bytes, reference / 2);
    EXPECT_LT(bytes, reference * 2);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].module, 1);
    EXPECT_EQ(lines[0].level, 4);
    EXPECT_EQ(lines[0].text, "FreeMemory = " + std::to_string(bytes) + " byte\n");
}

TEST(DiagnosticsTest, FileSizeIsLogged)
{
    tavtest::TempDir dir;
    tavtest::writeFile(dir.file("gdb.db"), std::string(1234, '\0'));
    tavtest::LogCapture log;
    EXPECT_EQ(getFileSize(dir.file("gdb.db")), 1234u);
    EXPECT_EQ(getFileSize(dir.file("missing")), 0u);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Size of " + dir.file("gdb.db") + " database = 1234 byte\n",
                                                     "Size of " + dir.file("missing") + " database = 0 byte\n"}));
    EXPECT_EQ(log.lines()[0].level, 4);
}
