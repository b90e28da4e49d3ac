// Internal to the GoogleDB units: readers of the protocol-v2 wire formats. They depend on the bytes
// alone and touch neither the database nor the network; GoogleDB's update drives them, storing
// what they read and fetching what they name, and the full-hash reader uses their line reader.
//
// Everything they read comes from outside. Every count and length is checked against the bytes
// that remain before anything is taken or allocated, so no input makes a reader read past its data
// or allocate more than the data holds; bad data gives a ReadError naming the byte where reading
// stopped.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace gdbwire {

// Why and where a reader stopped early.
struct ReadError {
    enum class Kind {
        kNone,
        // A line that cannot be what it must be (a chunk header of other than four fields, a
        // chunk type other than "a" and "s").
        kMalformed,
        kBadNumber,  // a number that from_string does not read; `cause` holds its std::logic_error
        kTruncated,  // the data ends inside a piece whose length it gave
    };
    Kind kind = Kind::kNone;
    size_t offset = 0;  // where the piece that failed starts, counted from the start of the data
    const char* piece = "";  // what that piece is ("chunk header", "prefix", ...)
    // kBadNumber only: the drivers raise it again, so that callers get from_string's own error.
    std::exception_ptr cause;

    explicit operator bool() const { return kind != Kind::kNone; }
    // For people: what failed and at which byte.
    std::string message() const;
};

// Reads LF-ended lines, and the counted byte runs that the chunk data and the full-hash answer put
// between them, from a range of bytes. Empty lines are skipped; a last line without LF counts; CR
// and every other byte stay in the line.
// REQUIRES: the data outlives the reader and is not changed while it reads.
class LineReader {
public:
    explicit LineReader(const std::string& data);
    LineReader(const std::string& data, size_t begin, size_t end);  // begin <= end <= data.size()

    // The next line that is not empty, without its LF; false at the end of the range.
    bool nextLine(std::string& line);
    // Where the line nextLine gave last starts.
    size_t lineOffset() const { return _lineAt; }
    // The next n bytes into `bytes`, or false with nothing consumed when fewer remain.
    bool take(size_t n, std::string& bytes);
    // Passes over the next n bytes, or false with nothing consumed when fewer remain.
    bool skip(size_t n);

    size_t offset() const { return _pos; }
    size_t remaining() const { return _end - _pos; }

private:
    const std::string* _data;
    size_t _pos;
    size_t _end;
    size_t _lineAt;
};

// --- redirect chunk data ----------------------------------------------------------------------
//
// A sequence of chunks, each a header line "type:num:hashLen:length" (split at every ":", empty
// fields dropped, exactly four fields, numbers read by from_string<unsigned int>) and then exactly
// `length` bytes of body, directly after the LF. Empty lines between chunks are skipped.
//
// A body is hosts back to back: HOSTKEY (4 bytes) and COUNT (1 byte), then with COUNT 0 one entry
// for the whole host, with a COUNT above 0 that many entries of hashLen-byte prefixes. In a sub
// chunk every entry starts with ADDCHUNKNUM (4 bytes, big-endian), the whole-host one too. Fewer
// than 5 bytes left where a host would start end the body; those bytes are ignored.

struct ChunkHeader {
    std::string type;  // "a" or "s"
    unsigned int num = 0;
    unsigned int hashLen = 0;
    unsigned int length = 0;  // body bytes; 0: an empty body, which has no entries
};

struct HostEntry {
    std::string hostkey;  // 4 bytes
    unsigned int addNum = 0;  // sub entries: the add chunk it refers to; add entries: 0
    std::string prefix;  // hashLen bytes; empty for a COUNT 0 entry
};

// The entries of one chunk body, one at a time.
class ChunkBodyReader {
public:
    ChunkBodyReader();  // a body without entries
    // A body on its own; error offsets count from its first byte.
    ChunkBodyReader(const std::string& body, bool sub, unsigned int hashLen);
    // The `length` bytes of `data` from `begin`; error offsets count from the start of `data`.
    // REQUIRES: begin + length <= data.size().
    ChunkBodyReader(const std::string& data, size_t begin, size_t length, bool sub, unsigned int hashLen);

    // The next entry; false at the end of the body or when an entry runs past it (see error()).
    bool nextEntry(HostEntry& entry);
    const ReadError& error() const { return _error; }

private:
    bool fail(size_t at, const char* piece);

    LineReader _bytes;
    bool _sub;
    unsigned int _hashLen;
    std::string _hostkey;  // of the host whose prefixes are being read
    unsigned int _left;  // prefixes of that host still to read
    std::string _addNum;
    ReadError _error;
};

// The chunks of one redirect's data, in order, and the entries of each.
//
//   ChunkReader reader(data);
//   ChunkHeader header;
//   while (reader.nextChunk(header))
//       while (reader.body().nextEntry(entry)) ...;
//   if (reader.error()) ...;  // the data held a bad chunk where error() says
class ChunkReader {
public:
    // REQUIRES: the data outlives the reader.
    explicit ChunkReader(const std::string& data);

    // The next chunk's header; false at the end of the data or at the first error. The body of the
    // chunk is checked to lie within the data, then read through body(); entries left unread are
    // passed over unchecked.
    bool nextChunk(ChunkHeader& header);
    // The entries of the chunk nextChunk gave last.
    ChunkBodyReader& body() { return _body; }
    // The first error of the header lines or of a body; after it nothing more is read.
    const ReadError& error() const;

private:
    bool fail(ReadError::Kind kind, size_t at, const char* piece);

    const std::string& _data;
    LineReader _lines;
    ChunkBodyReader _body;
    ReadError _error;
};

// --- download answers -------------------------------------------------------------------------
//
// Text lines, empty ones skipped, each split at its first ":" into key and value (explode with a
// limit of two pieces, so a further ":" stays in the value). A line that gives no two pieces, an
// unknown key, or "e" and "r" with another value than below are no command and are passed over.

struct DownloadCommand {
    enum class Kind {
        kWait,  // "n": seconds to wait before the next request, in `wait`
        kRekey,  // "e:pleaserekey"
        kReset,  // "r:pleasereset"; the lines after it are not read
        kList,  // "i": the list the following lines are about, in `value`
        kRedirect,  // "u": redirect URL without its scheme, in `value`
        kAddDelete,  // "ad": ranges text of add chunks to delete, in `value`
        kSubDelete,  // "sd": ranges text of sub chunks to delete, in `value`
    };
    Kind kind = Kind::kWait;
    unsigned int wait = 0;
    std::string value;  // the line's text after its key and ":"
};

struct DownloadAnswer {
    std::vector<DownloadCommand> commands;  // in the order of their lines
    // A wait time that does not read; the commands before it were read, none after it.
    ReadError error;
};

DownloadAnswer readDownloadAnswer(const std::string& body);

}  // namespace gdbwire
