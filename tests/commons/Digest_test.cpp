#include "commons/Digest.h"
#include "commons/StringUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a coreutils digest tool on a file and returns its hex digest, as an independent reference.
std::string toolDigest(const std::string& tool, const std::string& path)
{
    FILE* pipe = popen((tool + " " + escapeshellarg(path)).c_str(), "r");
    char buffer[200] = {0};
    const bool read = pipe && fgets(buffer, sizeof buffer, pipe);
    if (pipe) {
        pclose(pipe);
    }
    return read ? std::string(buffer).substr(0, std::string(buffer).find(' ')) : std::string();
}

// Bytes of every value, zeros included, across several 1024-byte read blocks.
std::string binaryData()
{
    std::string data;
    for (int i = 0; i < 3001; ++i) {
        data += static_cast<char>((i * 7) % 256);
    }
    return data;
}

// The number of descriptors this process has open.
int openDescriptors()
{
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds)) {
            ++count;
        }
        closedir(fds);
    }
    return count;
}

}  // namespace

TEST(Sha256Test, KnownDigests)
{
    EXPECT_EQ(strtohex(sha256sum("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(strtohex(sha256sum("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256sum(nullptr, 0), sha256sum(""));
    const std::string abc = "abc";
    EXPECT_EQ(sha256sum(abc.data(), 3), sha256sum(abc));
}

TEST(Sha256Test, CoversZeroBytes)
{
    tavtest::TempDir dir;
    const std::string data = binaryData();
    tavtest::writeFile(dir.file("data"), data);
    EXPECT_EQ(strtohex(sha256sum(data)), toolDigest("sha256sum", dir.file("data")));
    EXPECT_NE(sha256sum(std::string("a\0b", 3)), sha256sum(std::string("a\0c", 3)));
}

TEST(Sha256Test, Truncated)
{
    const std::string data = binaryData();
    const std::string full = sha256sum(data);
    ASSERT_EQ(full.size(), 32u);
    for (unsigned int n : {0u, 1u, 4u, 31u, 32u}) {
        EXPECT_EQ(sha256sum_truncated(data, n), full.substr(0, n)) << n;
        EXPECT_EQ(sha256sum_truncated(data.data(), static_cast<unsigned int>(data.size()), n), full.substr(0, n));
    }
    // A length past the digest (it may come from the network) gives the whole digest, never more.
    EXPECT_EQ(sha256sum_truncated(data, 33), full);
    EXPECT_EQ(sha256sum_truncated(data, 4294967295u), full);
}

TEST(Md5Test, FileDigests)
{
    tavtest::TempDir dir;
    struct Case {
        std::string content, hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(1024, 'a'), ""},  // exactly one block
        {binaryData(), ""},
    };
    for (auto& c : cases) {
        tavtest::writeFile(dir.file("f"), c.content);
        const std::string expected = c.hex.empty() ? toolDigest("md5sum", dir.file("f")) : c.hex;
        ASSERT_EQ(expected.size(), 32u);
        const md5_t md5 = md5_file(dir.file("f").c_str());
        EXPECT_EQ(md5.toHex(false), expected);
        std::string upper = expected;
        for (char& ch : upper) {
            ch = static_cast<char>(toupper(ch));
        }
        EXPECT_EQ(md5.toHex(true), upper);
        EXPECT_EQ(md5.toHex(), upper);
    }
}

TEST(Md5Test, MissingFileThrows)
{
    tavtest::TempDir dir;
    try {
        md5_file(dir.file("missing").c_str());
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "opening file error ");
    }
}

// libgcrypt in FIPS mode refuses MD5. The mode is fixed when libgcrypt starts, so this test runs
// itself again in a child process with the mode forced; the child does the check.
TEST(Md5Test, UnavailableDigestThrows)
{
    if (std::getenv("LIBGCRYPT_FORCE_FIPS_MODE")) {
        tavtest::TempDir dir;
        tavtest::writeFile(dir.file("f"), "abc");
        const int before = openDescriptors();
        try {
            md5_file(dir.file("f").c_str());
            FAIL() << "no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "md5_file(): can't open MD5");
        }
        EXPECT_EQ(openDescriptors(), before) << "the file is left open";
        return;
    }

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
    int status = 0;
    const std::string output = tavtest::commandOutput(
        "LIBGCRYPT_FORCE_FIPS_MODE=1 " + escapeshellarg(self) + " --gtest_filter=" + filter + " 2>&1", status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
