// The library's one HTTP client call: a synchronous HTTP or HTTPS POST on the calling thread.
#pragma once

#include <cstddef>
#include <string>

// POSTs the whole body (zero bytes included) to the URL and returns the response body. The status
// is 200 when the transfer completed with a non-empty body, 204 when it completed with an empty
// one, else libcurl's non-zero result code; the HTTP status line is not read. A failed transfer
// raises nothing and returns the bytes that arrived. Only "http" and "https" URLs are fetched.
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
