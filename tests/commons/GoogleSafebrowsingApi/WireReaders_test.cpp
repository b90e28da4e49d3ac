#include "commons/GoogleSafebrowsingApi/WireReaders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using gdbwire::ChunkBodyReader;
using gdbwire::ChunkHeader;
using gdbwire::ChunkReader;
using gdbwire::DownloadCommand;
using gdbwire::HostEntry;
using gdbwire::LineReader;
using gdbwire::ReadError;

namespace {

// Byte strings with their zero bytes: "\x00\x11"_b.
std::string operator""_b(const char* text, size_t length)
{
    return std::string(text, length);
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

std::string describe(const ReadError& error)
{
    const char* kinds[] = {"none", "malformed", "bad number", "truncated"};
    return std::string("! ") + kinds[static_cast<int>(error.kind)] + " " + error.piece + " @" +
           std::to_string(error.offset);
}

std::string describe(const HostEntry& entry)
{
    return hex(entry.hostkey) + "/" + std::to_string(entry.addNum) + "/" + hex(entry.prefix);
}

// Every chunk as "type:num:hashLen:length [entry entry ...]", entries as "hostkey/addNum/prefix" in
// hex, then the error, if any, as "! kind piece @offset".
std::vector<std::string> readChunks(const std::string& data)
{
    std::vector<std::string> out;
    ChunkReader reader(data);
    ChunkHeader header;
    while (reader.nextChunk(header)) {
        std::string chunk = header.type + ":" + std::to_string(header.num) + ":" + std::to_string(header.hashLen) +
                            ":" + std::to_string(header.length) + " [";
        HostEntry entry;
        for (int n = 0; reader.body().nextEntry(entry); ++n)
            chunk += (n ? " " : "") + describe(entry);
        out.push_back(chunk + "]");
    }
    if (reader.error())
        out.push_back(describe(reader.error()));
    EXPECT_FALSE(reader.nextChunk(header));  // the end, or an error, is final
    return out;
}

std::vector<std::string> readCommands(const std::string& body)
{
    const char* kinds[] = {"n", "e", "r", "i", "u", "ad", "sd"};
    gdbwire::DownloadAnswer answer = gdbwire::readDownloadAnswer(body);
    std::vector<std::string> out;
    for (const DownloadCommand& command : answer.commands) {
        std::string text = kinds[static_cast<int>(command.kind)];
        if (command.kind == DownloadCommand::Kind::kWait)
            text += " " + std::to_string(command.wait);
        else if (command.kind != DownloadCommand::Kind::kRekey && command.kind != DownloadCommand::Kind::kReset)
            text += " " + command.value;
        out.push_back(text);
    }
    if (answer.error)
        out.push_back(describe(answer.error));
    return out;
}

std::string raised(const std::exception_ptr& cause)
{
    try {
        std::rethrow_exception(cause);
    } catch (const std::logic_error& e) {
        return e.what();
    }
}

const std::string kKey = "\x01\x02\x03\x04"_b;  // 01020304
const std::string kP1 = "\xaa\xbb\xcc\xdd"_b;  // aabbccdd
const std::string kP2 = "\x00\x11\x22\x33"_b;  // 00112233

struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> read;
};

}  // namespace

TEST(LineReader, LinesAndByteRuns)
{
    struct LineCase {
        std::string data;
        std::vector<std::string> lines;  // "text@offset"
    } cases[] = {
        {"", {}},
        {"a", {"a@0"}},
        {"a\nb\n", {"a@0", "b@2"}},
        {"\n\nab\n\n\ncd", {"ab@2", "cd@7"}},
        {"a\r\nb\r\n", {"a\r@0", "b\r@3"}},  // CR stays in the line
        {"\r\n\n", {"\r@0"}},  // a lone CR is no empty line
        {"x\0y\n"_b, {"x\0y@0"_b}},
    };
    for (const LineCase& c : cases) {
        LineReader reader(c.data);
        std::vector<std::string> got;
        std::string line;
        while (reader.nextLine(line))
            got.push_back(line + "@" + std::to_string(reader.lineOffset()));
        EXPECT_EQ(got, c.lines) << hex(c.data);
        EXPECT_EQ(reader.remaining(), 0u);
    }

    // Counted runs between lines; a run longer than what is left takes nothing.
    const std::string data = "ab\n1234\nxy\n";
    LineReader reader(data);
    std::string line, bytes = "kept";
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_TRUE(reader.take(5, bytes));
    EXPECT_EQ(bytes, "1234\n");
    EXPECT_FALSE(reader.take(4, bytes));
    EXPECT_FALSE(reader.skip(4));
    EXPECT_EQ(reader.offset(), 8u);
    EXPECT_TRUE(reader.take(0, bytes));
    EXPECT_EQ(bytes, "");
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line, "xy");

    // A range of the data: nothing outside it is read, not even the LF right after it.
    LineReader part(data, 3, 7);
    ASSERT_TRUE(part.nextLine(line));
    EXPECT_EQ(line, "1234");
    EXPECT_FALSE(part.nextLine(line));
    EXPECT_FALSE(LineReader(data, 3, 5).take(3, bytes));
}

TEST(ChunkReader, ChunksAndEntries)
{
    const Case cases[] = {
        {"add chunk, two prefixes",
         "a:1:4:13\n" + kKey + "\x02" + kP1 + kP2,
         {"a:1:4:13 [01020304/0/aabbccdd 01020304/0/00112233]"}},
        {"add chunk, whole host", "a:2:4:5\n" + kKey + "\x00"_b, {"a:2:4:5 [01020304/0/]"}},
        {"sub chunk, whole host with its add chunk",
         "s:3:4:9\n" + kKey + "\x00\x00\x00\x00\xc8"_b,
         {"s:3:4:9 [01020304/200/]"}},
        {"sub chunk, an add chunk before each prefix",
         "s:4:4:21\n" + kKey + "\x02\x00\x00\x01\xf4"_b + kP1 + "\x00\x00\x00\x07"_b + kP2,
         {"s:4:4:21 [01020304/500/aabbccdd 01020304/7/00112233]"}},
        {"two hosts in one body",
         "a:5:4:14\n" + kKey + "\x01"_b + kP1 + "\x09\x09\x09\x09\x00"_b,
         {"a:5:4:14 [01020304/0/aabbccdd 09090909/0/]"}},
        {"empty body", "a:7:4:0\n", {"a:7:4:0 []"}},
        {"empty body, last header without LF", "a:7:4:0", {"a:7:4:0 []"}},
        {"empty lines between chunks", "\n\na:1:4:0\n\n\ns:2:4:0\n\n", {"a:1:4:0 []", "s:2:4:0 []"}},
        {"CRLF header: the CR stays in the last field, which still reads",
         "a:1:4:5\r\n" + kKey + "\x00"_b,
         {"a:1:4:5 [01020304/0/]"}},
        {"32-byte prefixes",
         "a:5:32:37\n" + kKey + "\x01" + std::string(32, 'z'),
         {"a:5:32:37 [01020304/0/" + hex(std::string(32, 'z')) + "]"}},
        {"hash length 0: empty prefixes", "a:1:0:5\n" + kKey + "\x02", {"a:1:0:5 [01020304/0/ 01020304/0/]"}},
        {"bytes short of a host after the entries are ignored",
         "a:6:4:12\n" + kKey + "\x01" + kP1 + "abc",
         {"a:6:4:12 [01020304/0/aabbccdd]"}},
        {"a body of a host key without count has no entry", "a:6:4:4\n" + kKey, {"a:6:4:4 []"}},
        {"a body of three bytes has no entry", "s:6:4:3\nabc", {"s:6:4:3 []"}},
        {"the body may hold LF", "a:1:4:5\n\n\n\n\n\x00"_b + "a:2:4:0\n", {"a:1:4:5 [0a0a0a0a/0/]", "a:2:4:0 []"}},
        {"numbers read as from_string reads them",
         "a:007:04:0\na::8:4:0\na:9x:4:0\n",
         {"a:7:4:0 []", "a:8:4:0 []", "a:9:4:0 []"}},
        {"numbers above INT_MAX",
         "s:4294967295:4:9\n" + kKey + "\x00\xff\xff\xff\xff"_b,
         {"s:4294967295:4:9 [01020304/4294967295/]"}},
        {"nothing at all", "", {}},
        {"only empty lines", "\n\n\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readChunks(c.data), c.read) << c.name;
}

TEST(ChunkReader, BadDataStopsAtTheByteWhereItFails)
{
    const std::string good = "a:1:4:9\n" + kKey + "\x01" + kP1;  // 17 bytes
    const std::string goodRead = "a:1:4:9 [01020304/0/aabbccdd]";
    const Case cases[] = {
        {"header of three fields", good + "a:2:4\n", {goodRead, "! malformed chunk header @17"}},
        {"header of five fields", "a:1:4:0:9\n", {"! malformed chunk header @0"}},
        {"a line that is only a CR", "a:1:4:0\n\r\na:2:4:0\n", {"a:1:4:0 []", "! malformed chunk header @8"}},
        {"unknown chunk type", good + "x:2:4:0\n", {goodRead, "! malformed chunk type @17"}},
        {"chunk number that does not read", good + "\na:two:4:0\n", {goodRead, "! bad number chunk header @18"}},
        {"hash length that does not read", "a:1:?:0\n", {"! bad number chunk header @0"}},
        {"negative chunk length", "a:1:4:-1\n", {"! bad number chunk header @0"}},
        {"chunk length above 32 bits", "a:1:4:4294967296\n", {"! bad number chunk header @0"}},
        {"a bad number comes before a bad type", "x:two:4:0\n", {"! bad number chunk header @0"}},
        {"body longer than the data",
         good + "a:2:4:100\n" + std::string(10, 'k'),
         {goodRead, "! truncated chunk body @27"}},
        {"body of the last header without LF", "a:1:4:5", {"! truncated chunk body @7"}},
        {"chunk length far beyond the data", "a:1:4:4294967295\nabcd", {"! truncated chunk body @17"}},
        {"data ends inside an add-chunk number",
         "s:3:4:7\n" + kKey + "\x00\x00\x00"_b,
         {"s:3:4:7 []", "! truncated add-chunk number @13"}},
        {"data ends inside a prefix", "a:2:4:7\n" + kKey + "\x01\xaa\xbb"_b, {"a:2:4:7 []", "! truncated prefix @13"}},
        {"data ends inside the second prefix",
         "a:2:4:12\n" + kKey + "\x02" + kP1 + "\x00\x11\x22"_b,
         {"a:2:4:12 [01020304/0/aabbccdd]", "! truncated prefix @18"}},
        {"data ends inside a sub prefix, after its add chunk",
         "s:4:4:11\n" + kKey + "\x01\x00\x00\x01\xf4\xaa\xbb"_b,
         {"s:4:4:11 []", "! truncated prefix @18"}},
        {"hash length far beyond the data",
         "a:2:4294967295:9\n" + kKey + "\x01" + "abcd",
         {"a:2:4294967295:9 []", "! truncated prefix @22"}},
        {"nothing is read after an error", "x:1:4:0\na:2:4:0\n", {"! malformed chunk type @0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readChunks(c.data), c.read) << c.name;

    // A number that does not read keeps from_string's error for the drivers to raise.
    const std::string badNumber = "a:1:4:0\na:two:4:0\n";
    ChunkReader reader(badNumber);
    ChunkHeader header;
    EXPECT_TRUE(reader.nextChunk(header));
    EXPECT_FALSE(reader.nextChunk(header));
    ASSERT_TRUE(reader.error().cause);
    EXPECT_EQ(raised(reader.error().cause), "ERROR: from_string(): can't interpret the string");
    EXPECT_EQ(reader.error().message(), "the chunk header at byte 8 holds a number that does not read");

    const std::string cutPrefix = "a:2:4:7\n" + kKey + "\x01\xaa\xbb"_b;
    ChunkReader cut(cutPrefix);
    ASSERT_TRUE(cut.nextChunk(header));
    HostEntry entry;
    EXPECT_FALSE(cut.body().nextEntry(entry));
    EXPECT_EQ(cut.error().message(), "the data ends inside the prefix that starts at byte 13");
    EXPECT_FALSE(cut.error().cause);
}

TEST(ChunkReader, EntriesLeftUnreadArePassedOver)
{
    const std::string data = "a:1:4:13\n" + kKey + "\x02" + kP1 + kP2 + "s:2:4:0\n";
    ChunkReader reader(data);
    ChunkHeader header;
    ASSERT_TRUE(reader.nextChunk(header));
    HostEntry entry;
    ASSERT_TRUE(reader.body().nextEntry(entry));  // the second entry is never asked for
    ASSERT_TRUE(reader.nextChunk(header));
    EXPECT_EQ(header.type, "s");
    EXPECT_EQ(header.num, 2u);
    EXPECT_FALSE(reader.body().nextEntry(entry));
    EXPECT_FALSE(reader.nextChunk(header));
    EXPECT_FALSE(reader.error());
}

TEST(ChunkBodyReader, ABodyOnItsOwn)
{
    // writeChunk's input: offsets count from the body's first byte.
    const std::string body = kKey + "\x02" + kP1 + "\xaa"_b;
    ChunkBodyReader reader(body, false, 4);
    HostEntry entry;
    ASSERT_TRUE(reader.nextEntry(entry));
    EXPECT_EQ(describe(entry), "01020304/0/aabbccdd");
    EXPECT_FALSE(reader.nextEntry(entry));
    EXPECT_EQ(describe(reader.error()), "! truncated prefix @9");
    EXPECT_FALSE(reader.nextEntry(entry));

    const std::string sub = kKey + "\x00\x00\x00\x01\xf4"_b;
    ChunkBodyReader subs(sub, true, 4);
    ASSERT_TRUE(subs.nextEntry(entry));
    EXPECT_EQ(describe(entry), "01020304/500/");
    EXPECT_FALSE(subs.nextEntry(entry));
    EXPECT_FALSE(subs.error());
    EXPECT_FALSE(ChunkBodyReader().nextEntry(entry));
}

TEST(DownloadAnswer, CommandsInOrder)
{
    const Case cases[] = {
        {"every command kind",
         "n:600\ni:goog-malware-shavar\nu:sb.example:8080/rd/"
         "x\nad:1-3,5\nsd:2\ne:pleaserekey\ni:googpub-phish-shavar\n",
         {"n 600", "i goog-malware-shavar", "u sb.example:8080/rd/x", "ad 1-3,5", "sd 2", "e",
          "i googpub-phish-shavar"}},
        {"lines that are no command are passed over",
         "x:1\nnoColon\n:i:L\nn:\ni:\nmac:abc\ne:other\nr:later\n\n\ni:L\n",
         {"i L"}},
        {"only the first colon splits", "i:a:b\nu::8080/x\n", {"i a:b", "u :8080/x"}},
        {"CRLF: the CR stays in the value; a wait time still reads", "n:600\r\ni:L\r\n", {"n 600", "i L\r"}},
        {"wait times as from_string reads them", "n:7x\nn: 12\nn:0\n", {"n 7", "n 12", "n 0"}},
        {"a reset ends the answer", "i:L\nr:pleasereset\ni:M\nn:soon\n", {"i L", "r"}},
        {"a wait time that does not read ends it too",
         "i:L\nad:1\nn:soon\ni:M\n",
         {"i L", "ad 1", "! bad number wait time @9"}},
        {"a negative wait time", "n:-5\n", {"! bad number wait time @0"}},
        {"empty answer", "", {}},
        {"last line without LF", "\n\nsd:4", {"sd 4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCommands(c.data), c.read) << c.name;

    gdbwire::DownloadAnswer answer = gdbwire::readDownloadAnswer("n:soon\n");
    ASSERT_TRUE(answer.error.cause);
    EXPECT_EQ(raised(answer.error.cause), "ERROR: from_string(): can't interpret the string");
}
