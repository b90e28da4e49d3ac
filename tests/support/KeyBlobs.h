// Key blobs for the lazy checkers' tests.
#pragma once

#include <string>
#include <vector>

namespace tavtest {

// One blob (a checker with _bits 0): the 4-byte SHA-256 prefixes of the texts, in ascending unsigned
// byte order, back to back. Host keys are the prefixes of "host/", hash prefixes those of lookup
// expressions.
std::string prefixBlob(const std::vector<std::string>& texts);

}  // namespace tavtest
