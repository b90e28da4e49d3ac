#include "commons/AntiPhishingSolution.h"

#include "NUXInterface.h"
#include "commons/Settings.h"
#include "commons/StringUtils.h"

#include <JavaScriptCore/JavaScript.h>
#include <WebKit2/WKBundleFrame.h>
#include <WebKit2/WKBundleScriptWorld.h>
#include <gio/gio.h>
#include <json/reader.h>
#include <libsoup/soup.h>

#include <exception>
#include <memory>
#include <vector>

namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The text as the value of one URL query parameter: unreserved bytes, "+" (a blank in form
// encoding) and well-formed "%XX" escapes stay as they are, every other byte becomes "%XX". So an
// already encoded query is unchanged, and "&", "#", "=" or a blank in raw text cannot end the value.
std::string encodeQueryValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isUnreserved(c) || c == '+' ||
            (c == '%' && i + 2 < text.size() && hexdigittoint(text[i + 1]) >= 0 && hexdigittoint(text[i + 2]) >= 0)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += charToHex(static_cast<char>(c), true);
        }
    }
    return out;
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

void logStatus(guint status)
{
    NUX_Print(1, 0, "%s\n", soup_status_get_phrase(status));
}

}  // namespace

AntiPhishingSolution::AntiPhishingSolution()
    : _queryPrefix("https://" + tav::settings::searchHost() + "/customsearch/v1?key=" + tav::settings::apiKey() +
                   "&cx=" + tav::settings::searchCx() + "&fields=items/link&prettyPrint=false&q=")
{
}

std::string AntiPhishingSolution::googleSearch(const std::string& query)
{
    const std::string url = _queryPrefix + encodeQueryValue(query);

    // Verification is strict in every case: with a bundle of our own the session checks against
    // it, otherwise against the system's CA file. A bundle that cannot be loaded fails the search
    // rather than leaving the peer unchecked.
    std::unique_ptr<GTlsDatabase, GObjectUnref> database;
    const std::string bundle = tav::settings::caBundle();
    if (!bundle.empty()) {
        GError* error = nullptr;
        database.reset(g_tls_file_database_new(bundle.c_str(), &error));
        if (!database) {
            g_clear_error(&error);
            logStatus(SOUP_STATUS_SSL_FAILED);
            return std::string();
        }
    }

    // A service that accepts and then stalls must not hold the caller: every socket read and write
    // (connect and TLS handshake included) gets the request limit, and so does an idle pooled
    // connection. Running out fails the search like any transport error.
    const guint limit = static_cast<guint>(tav::settings::httpTimeout());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    std::unique_ptr<SoupSession, GObjectUnref> session(
        database ? soup_session_sync_new_with_options(SOUP_SESSION_TLS_DATABASE, database.get(),
                                                      SOUP_SESSION_SSL_STRICT, TRUE, SOUP_SESSION_TIMEOUT, limit,
                                                      SOUP_SESSION_IDLE_TIMEOUT, limit, nullptr)
                 : soup_session_sync_new_with_options(SOUP_SESSION_SSL_USE_SYSTEM_CA_FILE, TRUE,
                                                      SOUP_SESSION_SSL_STRICT, TRUE, SOUP_SESSION_TIMEOUT, limit,
                                                      SOUP_SESSION_IDLE_TIMEOUT, limit, nullptr));
    G_GNUC_END_IGNORE_DEPRECATIONS

    std::unique_ptr<SoupMessage, GObjectUnref> message(soup_message_new("GET", url.c_str()));
    if (!message) {
        logStatus(SOUP_STATUS_MALFORMED);
        return std::string();
    }

    const guint status = soup_session_send_message(session.get(), message.get());
    if (status != SOUP_STATUS_OK) {
        logStatus(status);
        return std::string();
    }

    SoupBuffer* body = soup_message_body_flatten(message->response_body);
    std::string result(body->data, body->length);
    soup_buffer_free(body);
    return result;
}

Json::Value AntiPhishingSolution::parseStringJson(const std::string& text)
{
    try {
        Json::Value root;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
        Json::Reader reader;
        const bool parsed = reader.parse(text, root, true);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (parsed && root.isObject()) {
            return root.get("items", Json::Value());
        }
    } catch (const std::exception&) {
        // The reader throws when the text nests deeper than it allows: not an answer we read.
    }
    return Json::Value();
}

bool AntiPhishingSolution::matchHost(Json::Value items, const std::string& host)
{
    if (!items.isArray()) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
        const Json::Value& item = items[i];
        if (!item.isObject()) {
            continue;
        }
        const Json::Value& link = item["link"];
        if (!link.isString()) {
            continue;  // also an element without a link
        }
        const std::string text = link.asString();
        // libsoup reads a C string: a link with a zero byte would be judged by its front part.
        if (text.find('\0') != std::string::npos) {
            continue;
        }
        std::unique_ptr<SoupURI, void (*)(SoupURI*)> uri(soup_uri_new(text.c_str()), &soup_uri_free);
        if (!uri) {
            continue;
        }
        const char* linkHost = soup_uri_get_host(uri.get());
        if (linkHost && *linkHost && host == linkHost) {
            return true;
        }
    }
    return false;
}

bool AntiPhishingSolution::check(const std::string& query, const std::string& host)
{
    const std::string answer = googleSearch(query);
    if (answer.empty()) {
        NUX_Print(1, 0, "AntiPhishing checking was skipped. The Google search was unsuccessful.\n");
        return true;
    }
    const Json::Value items = parseStringJson(answer);
    if (items.isNull()) {
        NUX_Print(1, 0, "AntiPhishing checking was skipped. The parse json was unsuccessful.\n");
        return true;
    }
    return !matchHost(items, host);
}

bool AntiPhishingSolution::isCardNumber(const std::string& text)
{
    if (text.size() < 13 || text.size() > 19) {
        return false;
    }
    int sum = 0;
    bool doubled = false;
    for (std::string::size_type i = text.size(); i-- > 0; doubled = !doubled) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        int value = chartoint(text[i]);
        if (doubled) {
            value *= 2;
            if (value > 9) {
                value -= 9;
            }
        }
        sum += value;
    }
    return sum % 10 == 0;
}

std::string AntiPhishingSolution::getHTMLInputElement(OpaqueWKBundleFrame const* frame,
                                                      OpaqueWKBundleNodeHandle const* node)
{
    if (!frame || !node) {
        return std::string();
    }
    JSGlobalContextRef context = WKBundleFrameGetJavaScriptContext(frame);
    if (!context) {
        return std::string();
    }
    JSValueRef wrapper =
        WKBundleFrameGetJavaScriptWrapperForNodeForWorld(frame, node, WKBundleScriptWorldNormalWorld());
    if (!wrapper || !JSValueIsObject(context, wrapper)) {
        return std::string();
    }
    JSObjectRef object = JSValueToObject(context, wrapper, nullptr);
    if (!object) {
        return std::string();
    }

    JSStringRef name = JSStringCreateWithUTF8CString("outerHTML");
    JSValueRef value = JSObjectGetProperty(context, object, name, nullptr);
    JSStringRelease(name);
    if (!value || !JSValueIsString(context, value)) {
        return std::string();
    }

    JSStringRef html = JSValueToStringCopy(context, value, nullptr);
    if (!html) {
        return std::string();
    }
    std::vector<char> buffer(JSStringGetMaximumUTF8CStringSize(html));
    const size_t written = JSStringGetUTF8CString(html, buffer.data(), buffer.size());
    JSStringRelease(html);
    // The count includes the terminating zero, which is not part of the text.
    return std::string(buffer.data(), written > 0 ? written - 1 : 0);
}
