// Edit distance between two byte strings: the least number of one-byte insertions, deletions and
// substitutions that turn one into the other. Bytes compare for equality only (no case folding,
// no UTF-8 decoding). Time grows with the product of the lengths, memory with the shorter one.
#pragma once

#include <string>

// Instantiated for std::string only.
template <typename String> unsigned int levenshteinDistance(const String& a, const String& b);

extern template unsigned int levenshteinDistance<std::string>(const std::string& a, const std::string& b);
