#include "commons/HttpQuery.h"

#include "commons/Settings.h"

#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// curl_global_init must not race with another thread's first request; the host is not asked to do
// it, so the library does it once here. libcurl is never cleaned up.
void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void restrictToHttp(CURL* curl)
{
    // URLs can come from the network (redirect lines); no other scheme (file:, ftp:, ...) may be
    // reached through them.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

// Gives up a transfer that has moved no byte, either way, for the limit. libcurl's own low-speed
// check averages over its last five seconds, sent bytes included, so a server that stalls right
// after the request went out would hold the caller that much longer than the limit.
struct StallWatch {
    std::chrono::steady_clock::duration limit;
    std::chrono::steady_clock::time_point lastMove;
    curl_off_t down;
    curl_off_t up;
    bool stalled;
};

int watchForStall(void* data, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    StallWatch& watch = *static_cast<StallWatch*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (down != watch.down || up != watch.up) {
        watch.down = down;
        watch.up = up;
        watch.lastMove = now;
        return 0;
    }
    if (now - watch.lastMove >= watch.limit) {
        watch.stalled = true;
        return 1;  // aborts the transfer
    }
    return 0;
}

}  // namespace

size_t curl_write_to_string(char* data, size_t size, size_t count, void* result)
{
    const size_t bytes = size * count;
    static_cast<std::string*>(result)->append(data, bytes);
    return bytes;
}

std::string send_query(std::string method, std::string url, std::string body, int& status)
{
    if (method != "POST") {
        throw std::logic_error("send_query(): unsupported method");
    }
    ensureCurl();
    std::shared_ptr<CURL> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        throw std::runtime_error("send_query(): can't init curl");
    }
    std::string result;
    const std::string caBundle = tav::settings::caBundle();

    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty()) {
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caBundle.c_str());
    }
    restrictToHttp(curl.get());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &curl_write_to_string);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result);
    // Keeps libcurl's signal handling out of a host that runs requests on several threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // A server that accepts and then stalls must not hold the caller (the update loop, whose host
    // waits for it to stop) for good: connecting, TLS included, is bounded, and so is a transfer
    // that goes on at less than a byte a second; either ends in CURLE_OPERATION_TIMEDOUT.
    const long limit = tav::settings::httpTimeout();
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, limit);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, limit);
    StallWatch watch{std::chrono::seconds(limit), std::chrono::steady_clock::now(), 0, 0, false};
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &watchForStall);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl.get());
    long http = 0;
    if (code == CURLE_ABORTED_BY_CALLBACK && watch.stalled) {
        status = static_cast<int>(CURLE_OPERATION_TIMEDOUT);
    } else if (code != CURLE_OK) {
        status = static_cast<int>(code);
    } else if (curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http) == CURLE_OK &&
               (http < 200 || http >= 300)) {
        // An error page ("API key not valid", a quota page) is no answer, whatever its body says.
        // libcurl's own codes are all below 100, so the two kinds never meet.
        status = static_cast<int>(http);
    } else {
        status = result.empty() ? 204 : 200;
    }
    return result;
}

std::string send_query(std::string method, std::string url, std::string body)
{
    int status = 0;
    return send_query(method, url, body, status);
}
