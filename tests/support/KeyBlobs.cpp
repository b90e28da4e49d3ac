/*
 * Cuts the SHA-256 digest of each text to four bytes, sorts the pieces and joins them without
 * separators; equal prefixes stay in.
 */
#include "support/KeyBlobs.h"

#include "commons/Digest.h"

#include <algorithm>

namespace tavtest {

std::string prefixBlob(const std::vector<std::string>& texts)
{
    std::vector<std::string> prefixes;
    for (const std::string& text : texts) {
        prefixes.push_back(sha256sum_truncated(text, 4));
    }
    // Compares bytes as unsigned, so 0x7f sorts before 0x80 even where char is signed.
    std::sort(prefixes.begin(), prefixes.end(), [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    std::string blob;
    for (const std::string& p : prefixes) {
        blob += p;
    }
    return blob;
}

}  // namespace tavtest
