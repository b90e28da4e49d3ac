/*
 * Crosses the host suffixes of a URL with its path prefixes to get lookup expressions, and parses
 * two kinds of number list. get_url_variations takes the URL apart, lets hostParts and pathParts
 * each build an ordered list, and joins them in a nested loop, so the order inside those two lists
 * decides the order of the result. The functions share no state and can be called in any order.
 */
#include "commons/GoogleSafebrowsingApi/UrlVariations.h"

#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

#include <glib.h>

#include <sstream>

namespace {

std::vector<std::string> hostParts(const std::string& host)
{
    std::vector<std::string> parts;
    if (g_hostname_is_ip_address(host.c_str())) {
        parts.push_back(host + "/");
        return parts;
    }

    // Labels between dots, empty ones included.
    std::vector<std::string> labels;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }

    // Above 5 labels the full host comes first, followed by suffixes of the last 5 labels only:
    // a.b.c.d.e.f.g gives itself, c.d.e.f.g, d.e.f.g, e.f.g and f.g, each with a "/" added.
    if (labels.size() > 5) {
        parts.push_back(host + "/");
        labels.erase(labels.begin(), labels.end() - 5);
    }
    if (labels.size() != 1) {
        // Stops one label early, so the last label alone never becomes a host part.
        for (size_t first = 0; first + 1 < labels.size(); ++first) {
            std::string suffix;
            for (size_t i = first; i < labels.size(); ++i) {
                if (i != first) {
                    suffix += '.';
                }
                suffix += labels[i];
            }
            parts.push_back(suffix + "/");
        }
    }
    return parts;
}

std::vector<std::string> pathParts(const std::string& path, const std::string& query)
{
    std::vector<std::string> components = explode("/", path, true);
    if (!query.empty()) {
        components.push_back("?" + query);
    }

    std::vector<std::string> parts;
    // An empty path is kept apart because substr(1) on an empty string throws std::out_of_range.
    const std::string wholePath = path.empty() ? std::string() : path.substr(1);
    // The query counts as one component, so the limit beside it is 4 instead of 3. Cutting to 3
    // drops the query too, and the loop below then adds three prefixes to the whole path pushed
    // here.
    if (query.empty() && components.size() > 3) {
        parts.push_back(wholePath);
        components.resize(3);
    } else if (!query.empty() && components.size() > 4) {
        parts.push_back(wholePath);
        parts.push_back((path + "?" + query).substr(1));
        components.resize(3);
    }

    for (size_t count = components.size(); count > 0; --count) {
        std::string prefix;
        for (size_t i = 0; i < count; ++i) {
            prefix += components[i];
        }
        parts.push_back(prefix);
    }
    parts.push_back("");
    return parts;
}

}  // namespace

std::vector<std::string> get_url_variations(const std::string& canonicalUrl)
{
    const std::string host = host_from_url(canonicalUrl);
    std::vector<std::string> result;
    if (host.empty()) {
        return result;
    }
    const std::vector<std::string> hosts = hostParts(host);
    if (hosts.empty()) {
        return result;
    }
    const std::vector<std::string> paths = pathParts(path_from_url(canonicalUrl), query_from_url(canonicalUrl));
    result.reserve(hosts.size() * paths.size());
    for (const std::string& h : hosts) {
        for (const std::string& p : paths) {
            result.push_back(h + p);
        }
    }
    return result;
}

std::vector<std::string> chunknums_to_vector(std::string list)
{
    std::vector<std::string> result;
    for (const std::string& piece : explode(",", list)) {
        const std::vector<std::string> bounds = explode("-", piece);
        // A piece without "-" is copied as text and not converted. A range includes both bounds,
        // so "1-3,7" gives 1, 2, 3, 7, while "5-3" adds nothing.
        if (bounds.size() == 1) {
            result.push_back(bounds[0]);
        } else if (bounds.size() == 2) {
            const unsigned int first = string_to_unsigned_int(bounds[0]);
            const unsigned int last = string_to_unsigned_int(bounds[1]);
            // Counted in a wider type so that a range ending at the largest value stops there.
            for (unsigned long long n = first; n <= last; ++n) {
                result.push_back(std::to_string(n));
            }
        } else {
            throw std::string("Not a range ") + piece + "\nin " + list;
        }
    }
    return result;
}

std::vector<int> parse_gsb_multifile_scheme(const std::string& text)
{
    std::vector<int> result;
    std::istringstream in(text);
    int value;
    // Extraction also fails on a value outside the range of int, which ends the loop like a word
    // does; the numbers read before it are kept.
    while (in >> value) {
        result.push_back(value);
    }
    return result;
}
