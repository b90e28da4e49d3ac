// The common utilities on one URL: its parts, their percent-decoding, the IDNA form of the host and
// the 4-byte SHA-256 host key that selects its entries in the list database.
#include "commons/Digest.h"
#include "commons/StringUtils.h"
#include "commons/UrlUtils.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// The host's last three labels (both of a two-label host) followed by "/".
std::string hostKeyExpression(const std::string& host)
{
    std::vector<std::string> labels = explode(".", host);
    if (labels.size() > 3) {
        labels.erase(labels.begin(), labels.end() - 3);
    }
    return implode(".", labels) + "/";
}

}  // namespace

int utilitiesDemo(const std::string& url)
{
    try {
        const std::string host = host_from_url(url);
        const std::string path = path_from_url(url);
        const std::string query = query_from_url(url);
        const std::string ascii = hostname_to_ascii(host);
        const std::string expression = hostKeyExpression(ascii);

        std::printf("host: %s\n", host.c_str());
        std::printf("path: %s\n", path.c_str());
        std::printf("query: %s\n", query.c_str());
        std::printf("decoded path: %s\n", uri_decode(path).c_str());
        std::printf("decoded query: %s\n", uri_decode(query).c_str());
        std::printf("host, IDNA form: %s\n", ascii.empty() ? "(rejected)" : ascii.c_str());
        std::printf("host, Unicode form: %s\n", hostname_to_unicode(host).c_str());
        if (ascii.empty()) {
            return 0;  // no host key without a valid host name
        }
        std::printf("host key of \"%s\": %s\n", expression.c_str(),
                    strtohex(sha256sum_truncated(expression, 4)).c_str());
        std::printf("full SHA-256 of \"%s\": %s\n", expression.c_str(), strtohex(sha256sum(expression)).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
}
