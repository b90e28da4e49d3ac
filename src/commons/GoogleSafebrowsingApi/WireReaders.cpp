/*
 * Decodes chunk data and download answers in one forward pass and stops at the first error.
 * LineReader supplies the bounded position under both formats. ChunkReader reads a header line,
 * moves its own reader past the body and gives that byte range to a fresh ChunkBodyReader, so
 * headers and entries advance independently. A body error stays in the body reader until
 * ChunkReader::error passes it on, and nextChunk asks for it before reading further.
 */
#include "commons/GoogleSafebrowsingApi/WireReaders.h"

#include "commons/StringUtils.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace gdbwire {

namespace {

const size_t kHostKeyLength = 4;
const size_t kAddNumLength = 4;

// The default ChunkBodyReader keeps the address of this string, so it has to be static; a
// temporary would leave that pointer dangling.
const std::string& noBytes()
{
    static const std::string empty;
    return empty;
}

}  // namespace

std::string ReadError::message() const
{
    const std::string at = " at byte " + std::to_string(offset);
    switch (kind) {
    case Kind::kNone:
        break;
    case Kind::kMalformed:
        return std::string("malformed ") + piece + at;
    case Kind::kBadNumber:
        return std::string("the ") + piece + at + " holds a number that does not read";
    case Kind::kTruncated:
        return std::string("the data ends inside the ") + piece + " that starts" + at;
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// Lines

LineReader::LineReader(const std::string& data) : LineReader(data, 0, data.size()) {}

// Stores the address of the data, not a copy. A pointer, unlike a reference member, keeps the
// reader assignable, which ChunkReader needs when it replaces _body.
LineReader::LineReader(const std::string& data, size_t begin, size_t end)
    : _data(&data), _pos(begin), _end(end), _lineAt(begin)
{
}

// For "\nab\ncd" the first call skips the empty line and gives "ab" with _lineAt 1 and _pos 4; the
// second gives "cd" and ends at 6. When it returns false, `line` is left as it was.
bool LineReader::nextLine(std::string& line)
{
    while (_pos < _end) {
        const char* start = _data->data() + _pos;
        const void* lf = std::memchr(start, '\n', _end - _pos);
        const size_t length = lf ? static_cast<const char*>(lf) - start : _end - _pos;
        _lineAt = _pos;
        _pos += lf ? length + 1 : length;
        if (length != 0) {
            line.assign(start, length);
            return true;
        }
    }
    return false;
}

bool LineReader::take(size_t n, std::string& bytes)
{
    // Comparing with what remains, instead of adding n to _pos, cannot overflow for a huge n.
    if (n > remaining())
        return false;
    bytes.assign(*_data, _pos, n);
    _pos += n;
    return true;
}

bool LineReader::skip(size_t n)
{
    if (n > remaining())
        return false;
    _pos += n;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Chunk bodies

ChunkBodyReader::ChunkBodyReader() : ChunkBodyReader(noBytes(), false, 0) {}

ChunkBodyReader::ChunkBodyReader(const std::string& body, bool sub, unsigned int hashLen)
    : ChunkBodyReader(body, 0, body.size(), sub, hashLen)
{
}

ChunkBodyReader::ChunkBodyReader(const std::string& data, size_t begin, size_t length, bool sub, unsigned int hashLen)
    : _bytes(data, begin, begin + length), _sub(sub), _hashLen(hashLen), _left(0)
{
}

// Using up the bytes and clearing _left makes later nextEntry calls return false at the size
// check, so the first error is kept. Only the address of `piece` is stored, so callers pass string
// literals.
bool ChunkBodyReader::fail(size_t at, const char* piece)
{
    _error.kind = ReadError::Kind::kTruncated;
    _error.offset = at;
    _error.piece = piece;
    _left = 0;
    _bytes.skip(_bytes.remaining());
    return false;
}

// The host header is read only when _left is 0, so _hostkey and _left carry a host across calls.
// With hashLen 4, a host of COUNT 2 in an add chunk takes 13 bytes: the first call reads 5 + 4 and
// leaves _left at 1, the second reads the last 4.
bool ChunkBodyReader::nextEntry(HostEntry& entry)
{
    bool wholeHost = false;
    if (_left == 0) {
        if (_bytes.remaining() < kHostKeyLength + 1) {
            _bytes.skip(_bytes.remaining());  // no whole HOSTKEY and COUNT: the body ends here
            return false;
        }
        std::string count;
        _bytes.take(kHostKeyLength, _hostkey);
        _bytes.take(1, count);
        // Without the cast a COUNT byte above 127 could turn negative where char is signed, and
        // become a huge unsigned count.
        _left = static_cast<unsigned char>(count[0]);
        // Remembered apart because _left 0 otherwise means that the next call starts a new host.
        wholeHost = _left == 0;
    }
    entry.hostkey = _hostkey;
    entry.addNum = 0;
    entry.prefix.clear();
    if (_sub) {
        const size_t at = _bytes.offset();
        if (!_bytes.take(kAddNumLength, _addNum))
            return fail(at, "add-chunk number");
        entry.addNum = binary_string_to_big_endian(_addNum);
    }
    if (wholeHost)
        return true;
    const size_t at = _bytes.offset();
    // A hashLen of 0 takes nothing and succeeds, giving COUNT entries with empty prefixes; _left
    // still falls, so the host ends.
    if (!_bytes.take(_hashLen, entry.prefix))
        return fail(at, "prefix");
    --_left;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Redirect chunk data

ChunkReader::ChunkReader(const std::string& data) : _data(data), _lines(data) {}

// The two errors never coexist: nextChunk reads nothing after a body error, and fail() replaces
// the body with an empty one.
const ReadError& ChunkReader::error() const
{
    return _error ? _error : _body.error();
}

bool ChunkReader::fail(ReadError::Kind kind, size_t at, const char* piece)
{
    _error.kind = kind;
    _error.offset = at;
    _error.piece = piece;
    // Otherwise body() would go on giving entries of the previous chunk after a bad header.
    _body = ChunkBodyReader();
    return false;
}

// With "a:5:4:13" and its LF at byte 0, the body starts at 9 and the next header is looked for at
// 22, however many entries the caller read. After false, `header` may be partly overwritten.
bool ChunkReader::nextChunk(ChunkHeader& header)
{
    std::string line;
    if (error() || !_lines.nextLine(line))
        return false;
    const size_t at = _lines.lineOffset();
    std::vector<std::string> fields = explode(":", line);
    if (fields.size() != 4)
        return fail(ReadError::Kind::kMalformed, at, "chunk header");
    // The numbers are read before the type is looked at, so a bad number raises even in a header
    // of another type.
    try {
        header.num = from_string<unsigned int>(fields[1]);
        header.hashLen = from_string<unsigned int>(fields[2]);
        header.length = from_string<unsigned int>(fields[3]);
    } catch (const std::logic_error&) {
        // Set apart from fail(), which leaves `cause` untouched.
        _error.cause = std::current_exception();
        return fail(ReadError::Kind::kBadNumber, at, "chunk header");
    }
    if (fields[0] != "a" && fields[0] != "s")
        return fail(ReadError::Kind::kMalformed, at, "chunk type");
    header.type = fields[0];
    // Taken before skip() moves the position, since both the error and the body reader need the
    // start of the body.
    const size_t bodyAt = _lines.offset();
    if (!_lines.skip(header.length))
        return fail(ReadError::Kind::kTruncated, bodyAt, "chunk body");
    _body = ChunkBodyReader(_data, bodyAt, header.length, header.type == "s", header.hashLen);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Download answers

DownloadAnswer readDownloadAnswer(const std::string& body)
{
    using Kind = DownloadCommand::Kind;
    // "i:x", "u:h/a:b", "r:pleasereset", "u:y" on four lines give kList, kRedirect with value
    // "h/a:b" and kReset; the last line is not read.
    DownloadAnswer answer;
    LineReader lines(body);
    std::string line;
    while (lines.nextLine(line)) {
        std::vector<std::string> pieces = explode(":", line, 2);
        if (pieces.size() != 2)
            continue;
        const std::string& key = pieces[0];
        DownloadCommand command;
        command.value = pieces[1];
        if (key == "n") {
            try {
                command.wait = from_string<unsigned int>(command.value);
            } catch (const std::logic_error&) {
                // Returns with the commands collected so far, so a caller has to look at `error`
                // as well as the list.
                answer.error.kind = ReadError::Kind::kBadNumber;
                answer.error.offset = lines.lineOffset();
                answer.error.piece = "wait time";
                answer.error.cause = std::current_exception();
                return answer;
            }
            command.kind = Kind::kWait;
        } else if (key == "e" && command.value == "pleaserekey") {
            command.kind = Kind::kRekey;
        } else if (key == "r" && command.value == "pleasereset") {
            command.kind = Kind::kReset;
            answer.commands.push_back(command);
            return answer;  // a reset ends the answer
        } else if (key == "i") {
            command.kind = Kind::kList;
        } else if (key == "u") {
            command.kind = Kind::kRedirect;
        } else if (key == "ad") {
            command.kind = Kind::kAddDelete;
        } else if (key == "sd") {
            command.kind = Kind::kSubDelete;
        } else {
            continue;
        }
        answer.commands.push_back(std::move(command));
    }
    return answer;
}

}  // namespace gdbwire
