// Restores an action record from a WebKit2 value built from the input: an array or a single value,
// 0 to 6 items of string, 64-bit integer or nested array. Only success or the shape error may come
// out, the record must round-trip when accepted, and every reference must be given back.
#include "libtav/webkit-related/notifications.h"

#include "libtav/webkit-related/WKConversions.h"

#include "StandinControl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    uint8_t byte() { return _pos < _size ? _data[_pos++] : 0; }
    uint64_t number()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }
    std::string text()
    {
        size_t n = byte();
        n = std::min(n, _size - _pos);
        std::string s(reinterpret_cast<const char*>(_data + _pos), n);
        _pos += n;
        return s;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

// One new value with one reference for the caller.
WKTypeRef value(Input& in, int depth);

WKTypeRef array(Input& in, int depth)
{
    std::vector<WKTypeRef> items;
    size_t n = in.byte() % 7;
    for (size_t i = 0; i < n; ++i)
        items.push_back(value(in, depth + 1));
    WKTypeRef a = standin::createArray(items);
    for (WKTypeRef item : items)
        WKRelease(item);
    return a;
}

WKTypeRef value(Input& in, int depth)
{
    switch (in.byte() % 3) {
    case 0:
        return standin::createString(in.text());
    case 1:
        return standin::createUInt64(in.number());
    default:
        return depth < 3 ? array(in, depth) : standin::createUInt64(0);
    }
}

// WebKit2 strings are made from C strings: a text comes back up to its first zero byte.
std::string cut(const std::string& s)
{
    return s.substr(0, s.find('\0'));
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    standin::setJournaling(false);
    Input in(data, size);
    uint8_t shape = in.byte();
    WKTypeRef serialization = nullptr;
    if (shape % 4 == 0)
        serialization = array(in, 0);
    else if (shape % 4 != 3)
        serialization = value(in, 0);

    const action_id_t sentinel{1, "one", "two", 2};
    action_id_t record = sentinel;
    const long before = serialization ? standin::refCount(serialization) : 0;
    try {
        restoreFromSerialization(record, serialization);
        WKTypeRef again = createSerialization(record);
        action_id_t back{};
        restoreFromSerialization(back, again);
        WKRelease(again);
        if (back.first_number != record.first_number || back.second_number != record.second_number ||
            back.first_text != cut(record.first_text) || back.second_text != cut(record.second_text))
            fail("the record did not round-trip");
    } catch (const std::runtime_error& e) {
        if (std::strncmp(e.what(), "restoreFromSerialization(): ", 28) != 0)
            fail(e.what());
        if (record.first_number != 1 || record.first_text != "one" || record.second_text != "two" ||
            record.second_number != 2)
            fail("a half-written record");
    }
    if (serialization) {
        if (standin::refCount(serialization) != before)
            fail("the count of the value moved");
        WKRelease(serialization);
    }
    if (standin::liveCount() != 0)
        fail("an object was leaked");
    return 0;
}
