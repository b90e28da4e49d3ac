/*
 * Serves prepared search answers chosen by the decoded "q" parameter. A test stores answers under
 * plain query text; respond() splits and decodes the request's query string, looks the text up and
 * falls back to the default answer. The mutex guards the stored answers and the default, which the
 * server's thread reads while a test may be setting them. Path, method, key and cx are not checked
 * here, so a test that cares about them looks at the recorded requests.
 */
#include "support/SearchService.h"

#include <json/value.h>
#include <json/writer.h>

namespace tavtest {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative, so that decode() can tell a non-hex character from the digit 0.
    return -1;
}

}  // namespace

SearchService::SearchService(HttpServer::Certificate certificate)
    : _default{200, {{"Content-Type", "application/json"}}, "{}", {}},
      _server([this](const HttpRequest& request) { return respond(request); }, HttpServer::Https, certificate)
{
}

void SearchService::answer(const std::string& query, HttpResponse response)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The key is the decoded text, "paypal login" and not "paypal+login". A second answer for the
    // same query replaces the first.
    _answers[query] = std::move(response);
}

void SearchService::answerLinks(const std::string& query, const std::vector<std::string>& links)
{
    Json::Value root(Json::objectValue);
    Json::Value& items = root["items"] = Json::Value(Json::arrayValue);
    for (const std::string& link : links) {
        Json::Value item(Json::objectValue);
        item["link"] = link;
        items.append(item);
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole document on one line.
    writer["indentation"] = "";
    answer(query, HttpResponse{200, {{"Content-Type", "application/json"}}, Json::writeString(writer, root), {}});
}

void SearchService::setDefaultAnswer(HttpResponse response)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _default = std::move(response);
}

std::vector<std::string> SearchService::requestLines() const
{
    std::vector<std::string> lines;
    for (const HttpRequest& request : _server.requests()) {
        lines.push_back(request.method + " " + request.target());
    }
    return lines;
}

std::string SearchService::decode(const std::string& value)
{
    std::string out;
    for (std::string::size_type i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            // An escape needs two hex digits after the percent sign; otherwise the sign is kept as
            // it is, as in "100%" or "%zz". For "%2B" the result is 2 * 16 + 11 = 43, a plus sign,
            // which is not turned into a blank because the output is not scanned again.
            out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
                   hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> SearchService::parameters(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> result;
    std::string::size_type start = 0;
    // The last pair ends at query.size(), which moves start one past it and ends the loop. An
    // empty query makes one pass and yields nothing.
    while (start <= query.size()) {
        std::string::size_type end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const std::string::size_type eq = pair.find('=');
            if (eq == std::string::npos) {
                result.emplace_back(decode(pair), "");
            } else {
                // Decoding comes after the splitting, so an escaped "&" or "=" stays within its
                // value: "q=a%26b&x" gives ("q", "a&b") and ("x", "").
                result.emplace_back(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return result;
}

HttpResponse SearchService::respond(const HttpRequest& request)
{
    std::string q;
    for (const auto& parameter : parameters(request.query)) {
        // The first "q" wins. Without one, q stays empty and is looked up like other text.
        if (parameter.first == "q") {
            q = parameter.second;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _answers.find(q);
    // The answer is copied into the return value before the lock is released, so a setter cannot
    // change it halfway.
    return found != _answers.end() ? found->second : _default;
}

SearchService::Environment::Environment(const SearchService& service)
    : _host("TAV_SEARCH_HOST", service.hostPort()),
      _bundle("TAV_CA_BUNDLE", TestCa::get().caCert),
      _key("TAV_API_KEY", apiKey()),
      _cx("TAV_SEARCH_CX", cx())
{
}

}  // namespace tavtest
