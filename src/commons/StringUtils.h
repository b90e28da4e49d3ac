// String, number and hex helpers over byte strings.
//
// Every text here is a byte string: it carries its length and may hold zero bytes, and no helper
// stops at one. The Safe Browsing client reads and writes its protocol texts with these (chunk
// ranges, list names, response lines, chunk headers); the rest is exported for the host.
//
// A few helpers throw their message as a plain value (a `const char*` or a `std::string`), not as
// an exception class; each says so below.
#pragma once

#include <string>
#include <vector>

// Number to decimal text, as a standard output stream writes it. Instantiated for int and
// unsigned int.
template <typename T> std::string inttostr(T value);

// The same text as inttostr<T>. A global template: std::to_string is a different function.
template <typename T> std::string to_string(const T& value);

// The number at the start of the text, read as a standard input stream reads one (leading white
// space skipped, optional sign, digits up to the first byte that cannot continue it; the rest is
// ignored). Throws std::logic_error "ERROR: from_string(): can't interpret the string" when no
// number can be read or it does not fit T (a negative number does not fit unsigned int).
// Instantiated for int and unsigned int.
template <typename T> T from_string(const std::string& text);

extern template std::string inttostr<int>(int);
extern template std::string inttostr<unsigned int>(unsigned int);
extern template std::string to_string<int>(const int&);
extern template std::string to_string<unsigned int>(const unsigned int&);
extern template int from_string<int>(const std::string&);
extern template unsigned int from_string<unsigned int>(const std::string&);

// Strict decimal reader: every byte must be a digit; accumulates modulo 2^32 without an overflow
// check. Throws the const char* "Empty string in string_to_unsigned_int" for "", and the
// std::string "Not a number: <byte> in string_to_unsigned_int\nstr: <input>" for a non-digit.
unsigned int string_to_unsigned_int(const std::string& text);

// True when the text is non-empty and made of the digits "0" to "9" only.
bool is_unsigned_int(const std::string& text);

// "0" to "9" give 0 to 9; every other byte gives 0.
int chartoint(char c);

// The number at the start of the text as from_string<int> reads it, but never throws: no number
// gives 0, a value out of range gives the nearest int limit.
int strtoint(std::string text);

// Like strtoint, with hexadecimal digits (either case).
unsigned int hextodec(std::string text);

// 0 to 9 give "0" to "9", 10 to 15 give "A" to "F" or "a" to "f". Other values use their low four
// bits, so every value gives a hex digit.
char inttohexdigit(int value, bool upperCase);

// The value of a hex digit (either case), or -1 for any other byte.
int hexdigittoint(char c);

// The byte as two hex digits, high half first.
std::string charToHex(char c, bool upperCase);

// 0 to 15 as a lower-case hex digit; any other value throws the std::string
// "Can't be represented with single hex digit (must by >=0 and <=15): <value>".
char int_to_hex_char(int value);

// Two lower-case hex digits per byte, high half first.
std::string string_to_hex_string(const std::string& text);
std::string strtohex(const std::string& text);

// A readable dump in lines of 20 bytes: " xx" per byte, then four spaces, the 20 bytes as
// characters (0x30 to 0x7F as themselves, others as "."), " <-- first--last" and a line end. A
// final short group ends after its last hex pair.
std::string hex_dump(const std::string& text);

// The bytes folded as an unsigned big-endian number, modulo 2^32; "" gives 0.
unsigned int binary_string_to_big_endian(std::string bytes);

// Splits the text at every byte that occurs in the delimiter set; empty pieces are dropped. With
// a non-zero limit n, the (n - 1)-th delimiter byte met (counting those that ended empty pieces)
// is the last that splits: the rest of the text, delimiters included, is the last piece. With
// keepDelimiters, the whole delimiter set is appended to every piece that a delimiter ended.
std::vector<std::string> explode(const std::string& delimiters, const std::string& text, unsigned int limit,
                                 bool keepDelimiters = false);
std::vector<std::string> explode(const std::string& delimiters, const std::string& text, bool keepDelimiters = false);
std::vector<std::string> explode(char delimiter, const std::string& text, bool keepDelimiters = false);

// Lets a plain integer literal name the limit: explode(",", text, 2) would otherwise be ambiguous
// between the limit and the keep-delimiters forms.
inline std::vector<std::string> explode(const std::string& delimiters, const std::string& text, int limit,
                                        bool keepDelimiters = false)
{
    return explode(delimiters, text, static_cast<unsigned int>(limit), keepDelimiters);
}

// The items in order with the glue between neighbours.
std::string implode(const std::string& glue, const std::vector<std::string>& items);

std::vector<std::string> vector_reverse(const std::vector<std::string>& items);

// The first occurrence of every distinct item, in input order.
std::vector<std::string> vector_make_items_unique(const std::vector<std::string>& items);

// Runs of consecutive decimal numbers collapsed to "first-last" (a run of one stays as written).
// The list is not sorted first. Items are read with string_to_unsigned_int, whose throws pass
// through unchanged.
std::vector<std::string> vector_make_ranges(const std::vector<std::string>& items);

// Replaces the target's contents by the source's elements in order.
template <typename Source, typename Target> void change_container(const Source& source, Target& target)
{
    target.assign(source.begin(), source.end());
}
extern template void change_container<std::string, std::vector<unsigned char>>(const std::string&,
                                                                               std::vector<unsigned char>&);

// The text quoted as one POSIX shell word: single quotes around it, each single quote inside
// written as '\''.
std::string escapeshellarg(const std::string& text);
