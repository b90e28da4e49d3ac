// The library's one HTTP client call: a synchronous HTTP or HTTPS POST on the calling thread.
#pragma once

#include <cstddef>
#include <string>

// POSTs the whole body (zero bytes included) to the URL and returns the response body. When the
// transfer completed with an HTTP status from 200 to 299, the status is 200 for a non-empty body
// and 204 for an empty one; with any other HTTP status (redirects are not followed) it is that
// HTTP status, and the body is still returned. A failed transfer gives libcurl's non-zero result
// code (all below 100), raises nothing and returns the bytes that arrived. Connecting (TLS
// included) may last tav::settings::httpTimeout() seconds, and a transfer that moves less than
// one byte per second over that many seconds (no byte sent or received for the limit) is given
// up; either fails with CURLE_OPERATION_TIMEDOUT. Only "http" and "https" URLs are fetched.
// HTTPS peers are verified (certificate and host name) against tav::settings::caBundle(), or
// libcurl's default bundle when that is empty.
// Throws std::logic_error "send_query(): unsupported method" for any method but "POST", and
// std::runtime_error "send_query(): can't init curl" when no handle can be made.
// libcurl's process-wide initialisation runs once, thread-safely, before the first handle.
std::string send_query(std::string method, std::string url, std::string body, int& status);

// The same exchange, status dropped.
std::string send_query(std::string method, std::string url, std::string body);

// libcurl write callback: appends size * count bytes to the std::string that `result` points to.
size_t curl_write_to_string(char* data, size_t size, size_t count, void* result);
