// The example host's main road, run as the README's first command runs it: every exchange on
// 127.0.0.1, one block per page. The blocks are read back by label; the log lines on stderr come
// along so that a failure shows them.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// One run of the example program, taken apart. The status is the program's exit code, or -1 when
// it did not exit normally. The output keeps the raw text so that a failed check can print it.
struct ExampleRun {
    int status = -1;
    std::string output;
    // URL -> label -> text, from the "== URL" blocks.
    std::map<std::string, std::map<std::string, std::string>> pages;
};

// The argument text goes into the command line as it stands, so a caller must quote whatever has
// to stay one argument. Without TAV_BINARY_DIR the program is looked up below the current
// directory.
ExampleRun runExample(const std::string& arguments)
{
    const char* binaryDir = std::getenv("TAV_BINARY_DIR");
    std::string command = std::string(binaryDir ? binaryDir : ".") + "/examples/tav-example " + arguments + " 2>&1";
    ExampleRun run;
    int status = -1;
    run.output = tavtest::commandOutput(command, status);
    // A wait status is not an exit code: WEXITSTATUS means something only after WIFEXITED, so a
    // run ended by a signal is reported as -1, like a command that gave no status.
    run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::string url;
    size_t start = 0;
    while (start < run.output.size()) {
        size_t end = run.output.find('\n', start);
        // A last line without a newline still counts; start then moves past the end of the output
        // and the loop stops.
        if (end == std::string::npos)
            end = run.output.size();
        std::string line = run.output.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 3, "== ") == 0) {
            url = line.substr(3);
            // The bare lookup creates the entry, so a block without labelled lines still counts in
            // pages.size().
            run.pages[url];
        } else if (!url.empty() && line.compare(0, 2, "  ") == 0) {
            // The first colon splits label from text. In "  decision: allow" it is at index 10, so
            // the label is the 8 characters from index 2 and the text starts at 12. Later colons,
            // as in "X-TAV-Decision: block", stay in the text. Without a colon, colon + 1 wraps to
            // 0, which is harmless because the check below drops the line. Text under a repeated
            // label is appended with no separator.
            size_t colon = line.find(':');
            size_t text = line.find_first_not_of(' ', colon + 1);
            if (colon != std::string::npos && text != std::string::npos)
                run.pages[url][line.substr(2, colon - 2)] += line.substr(text);
        }
    }
    return run;
}

// The three URLs key the page map, so they must match the program's "== " lines exactly. The
// look-alike host has a zero where the brand host has the letter o, which makes the edit distance
// 1.
const char kListed[] = "http://malware.example/download/setup.exe";
const char kTrusted[] = "https://www.northbank.example/signin";
const char kLookAlike[] = "http://www.n0rthbank.example/signin";

TEST(MainRoad, BuiltInPagesGetTheirThreeDecisions)
{
    ExampleRun run = runExample("");
    ASSERT_EQ(0, run.status) << run.output;
    // The count comes before the lookups below, since operator[] would add an entry for a missing
    // page and hide its absence.
    ASSERT_EQ(3u, run.pages.size()) << run.output;

    auto& listed = run.pages[kListed];
    EXPECT_EQ("listed in goog-malware-shavar", listed["Safe Browsing"]) << run.output;
    EXPECT_EQ("block (listed in goog-malware-shavar)", listed["decision"]);
    EXPECT_EQ("loading stopped", listed["page"]);
    EXPECT_EQ("X-TAV-Decision: block", listed["message"]);
    EXPECT_EQ("X-TAV-Decision: block", listed["request copy"]);
    // Finding the text at position 0 is a prefix test: what follows the last semicolon is left
    // open.
    EXPECT_EQ(0u, listed["device log"].find("inspect_page;block;malware.example;goog-malware-shavar;"))
        << listed["device log"];
    EXPECT_EQ("not needed", listed["anti-phishing"]);

    auto& trusted = run.pages[kTrusted];
    EXPECT_EQ("not listed (OK)", trusted["Safe Browsing"]);
    EXPECT_EQ("\"North Bank - Sign in\"", trusted["title"]);
    EXPECT_EQ("allow (brand host)", trusted["decision"]);
    EXPECT_EQ("left loading", trusted["page"]);
    EXPECT_EQ("X-TAV-Decision: allow", trusted["message"]);
    EXPECT_EQ("not needed", trusted["anti-phishing"]);

    auto& lookAlike = run.pages[kLookAlike];
    EXPECT_EQ("not listed (OK)", lookAlike["Safe Browsing"]);
    EXPECT_EQ(0u, lookAlike["decision"].find("suspect (www.n0rthbank.example is 1 edit(s) from www.northbank.example"))
        << lookAlike["decision"];
    EXPECT_EQ("left loading", lookAlike["page"]);
    EXPECT_EQ("X-TAV-Decision: suspect", lookAlike["request copy"]);
    EXPECT_EQ("www.n0rthbank.example is not among the search results for \"North Bank - Sign in\": phishing suspected",
              lookAlike["anti-phishing"]);
    EXPECT_EQ("<input type=\"password\" name=\"password\" id=\"password\">", lookAlike["password input"]);
}

TEST(MainRoad, OneUrlFromTheCommandLine)
{
    // A look-alike of the second brand host; the search service has no results for its title.
    ExampleRun run = runExample("http://www.paybudy.example/login");
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_EQ(1u, run.pages.size()) << run.output;
    auto& page = run.pages["http://www.paybudy.example/login"];
    // The host lacks one d of "paybuddy", hence one edit. Only the start of the decision text is
    // compared.
    EXPECT_EQ(0u, page["decision"].find("suspect (www.paybudy.example is 1 edit(s) from www.paybuddy.example"))
        << run.output;
    EXPECT_NE(std::string::npos, page["anti-phishing"].find("phishing suspected"));
    EXPECT_NE(std::string::npos,
              page["log"].find("AntiPhishing checking was skipped. The parse json was unsuccessful."))
        << run.output;
}

// The exit code turns to 1, yet the page still gets its block, with an error line in it. The inner
// quotes keep the three words one shell argument.
TEST(MainRoad, APageThatCannotBeInspectedFailsTheRun)
{
    ExampleRun run = runExample("'not a URL'");
    EXPECT_EQ(1, run.status) << run.output;
    EXPECT_EQ("libsoup does not accept the URL", run.pages["not a URL"]["error"]) << run.output;
}

}  // namespace
