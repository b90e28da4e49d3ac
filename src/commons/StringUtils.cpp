#include "commons/StringUtils.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>

template <typename T> std::string inttostr(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename T> std::string to_string(const T& value)
{
    return inttostr<T>(value);
}

template <typename T> T from_string(const std::string& text)
{
    std::istringstream in(text);
    T value;
    if (!(in >> value)) {
        throw std::logic_error("ERROR: from_string(): can't interpret the string");
    }
    // A stream reads "-1" into an unsigned type as its largest value; a negative number does not
    // fit there, so it is refused like any other out-of-range value.
    if (std::is_unsigned<T>::value && value != 0) {
        const size_t first = text.find_first_not_of(" \t\n\v\f\r");
        if (first != std::string::npos && text[first] == '-') {
            throw std::logic_error("ERROR: from_string(): can't interpret the string");
        }
    }
    return value;
}

template std::string inttostr<int>(int);
template std::string inttostr<unsigned int>(unsigned int);
template std::string to_string<int>(const int&);
template std::string to_string<unsigned int>(const unsigned int&);
template int from_string<int>(const std::string&);
template unsigned int from_string<unsigned int>(const std::string&);
template void change_container<std::string, std::vector<unsigned char>>(const std::string&,
                                                                        std::vector<unsigned char>&);

unsigned int string_to_unsigned_int(const std::string& text)
{
    if (text.empty()) {
        throw "Empty string in string_to_unsigned_int";
    }
    unsigned int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            throw std::string("Not a number: ") + c + " in string_to_unsigned_int\nstr: " + text;
        }
        value = value * 10u + static_cast<unsigned int>(c - '0');
    }
    return value;
}

bool is_unsigned_int(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int chartoint(char c)
{
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

// A failed extraction leaves 0 for no number and the type's limit for an out-of-range one, which
// is exactly the never-throwing reading these two promise.
int strtoint(std::string text)
{
    std::istringstream in(text);
    int value = 0;
    in >> value;
    return value;
}

unsigned int hextodec(std::string text)
{
    std::istringstream in(text);
    unsigned int value = 0;
    in >> std::hex >> value;
    return value;
}

char inttohexdigit(int value, bool upperCase)
{
    static const char lower[] = "0123456789abcdef";
    static const char upper[] = "0123456789ABCDEF";
    const int half = value & 0x0F;
    return upperCase ? upper[half] : lower[half];
}

int hexdigittoint(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string charToHex(char c, bool upperCase)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    std::string out(2, '0');
    out[0] = inttohexdigit(byte >> 4, upperCase);
    out[1] = inttohexdigit(byte & 0x0F, upperCase);
    return out;
}

char int_to_hex_char(int value)
{
    if (value < 0 || value > 15) {
        throw std::string("Can't be represented with single hex digit (must by >=0 and <=15): ") + inttostr<int>(value);
    }
    return "0123456789abcdef"[value];
}

std::string string_to_hex_string(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        out += int_to_hex_char(byte >> 4);
        out += int_to_hex_char(byte & 0x0F);
    }
    return out;
}

std::string strtohex(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        out += charToHex(c, false);
    }
    return out;
}

std::string hex_dump(const std::string& text)
{
    std::string out;
    std::string column;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        out += ' ';
        out += charToHex(text[i], false);
        column += (byte >= 0x30 && byte <= 0x7F) ? static_cast<char>(byte) : '.';
        if (i % 20 == 19) {
            out += "    " + column + " <-- " + std::to_string(i - 19) + "--" + std::to_string(i) + "\n";
            column.clear();
        }
    }
    return out;
}

unsigned int binary_string_to_big_endian(std::string bytes)
{
    unsigned int value = 0;
    for (char c : bytes) {
        value = (value << 8) | static_cast<unsigned char>(c);
    }
    return value;
}

std::vector<std::string> explode(const std::string& delimiters, const std::string& text, unsigned int limit,
                                 bool keepDelimiters)
{
    std::vector<std::string> pieces;
    std::string current;
    unsigned int count = 0;
    for (char c : text) {
        if (limit != 0 && count >= limit - 1) {
            current += c;
        } else if (delimiters.find(c) != std::string::npos) {
            if (!current.empty()) {
                pieces.push_back(keepDelimiters ? current + delimiters : current);
            }
            current.clear();
            ++count;
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        pieces.push_back(current);
    }
    return pieces;
}

std::vector<std::string> explode(const std::string& delimiters, const std::string& text, bool keepDelimiters)
{
    return explode(delimiters, text, 0u, keepDelimiters);
}

std::vector<std::string> explode(char delimiter, const std::string& text, bool keepDelimiters)
{
    return explode(std::string(1, delimiter), text, 0u, keepDelimiters);
}

std::string implode(const std::string& glue, const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) {
            out += glue;
        }
        out += items[i];
    }
    return out;
}

std::vector<std::string> vector_reverse(const std::vector<std::string>& items)
{
    return std::vector<std::string>(items.rbegin(), items.rend());
}

std::vector<std::string> vector_make_items_unique(const std::vector<std::string>& items)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& item : items) {
        if (seen.insert(item).second) {
            out.push_back(item);
        }
    }
    return out;
}

std::vector<std::string> vector_make_ranges(const std::vector<std::string>& items)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < items.size()) {
        const unsigned int first = string_to_unsigned_int(items[start]);
        size_t end = start;
        while (end + 1 < items.size() &&
               string_to_unsigned_int(items[end + 1]) == first + static_cast<unsigned int>(end + 1 - start)) {
            ++end;
        }
        out.push_back(end == start ? items[start] : items[start] + "-" + items[end]);
        start = end + 1;
    }
    return out;
}

std::string escapeshellarg(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}
