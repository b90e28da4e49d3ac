#include "libtav/Levenshtein.h"

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename String> unsigned int levenshteinDistance(const String& a, const String& b)
{
    // Two rows of the distance matrix are enough: row i needs only row i - 1. The rows run along
    // the shorter text, so two page-sized texts need a few hundred kilobytes, not gigabytes.
    const String& longer = a.size() >= b.size() ? a : b;
    const String& shorter = a.size() >= b.size() ? b : a;
    const size_t m = shorter.size();

    std::vector<uint32_t> previous(m + 1), current(m + 1);
    for (size_t j = 0; j <= m; ++j)
        previous[j] = static_cast<uint32_t>(j);

    for (size_t i = 1; i <= longer.size(); ++i) {
        const auto byte = longer[i - 1];
        current[0] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= m; ++j) {
            const uint32_t substitution = previous[j - 1] + (byte == shorter[j - 1] ? 0 : 1);
            const uint32_t deletion = previous[j] + 1;
            const uint32_t insertion = current[j - 1] + 1;
            current[j] = std::min(substitution, std::min(deletion, insertion));
        }
        previous.swap(current);
    }
    return previous[m];
}

template unsigned int levenshteinDistance<std::string>(const std::string& a, const std::string& b);
