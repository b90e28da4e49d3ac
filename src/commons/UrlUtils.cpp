#include "commons/UrlUtils.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <memory>
#include <stdexcept>

namespace {

typedef const char* (*UriPart)(SoupURI*);

std::string uriPart(const std::string& url, UriPart part, const char* failure)
{
    std::unique_ptr<SoupURI, void (*)(SoupURI*)> uri(soup_uri_new(url.c_str()), &soup_uri_free);
    if (!uri) {
        throw std::runtime_error(failure);
    }
    const char* value = part(uri.get());
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string adoptGlibStringResult(char* text)
{
    if (!text) {
        return std::string();
    }
    std::unique_ptr<char, void (*)(gpointer)> owner(text, &g_free);
    return std::string(text);
}

std::string host_from_url(const std::string& url)
{
    return uriPart(url, &soup_uri_get_host, "host_from_url(): Can't create SoupURI");
}

std::string path_from_url(const std::string& url)
{
    return uriPart(url, &soup_uri_get_path, "path_from_url(): Can't create SoupURI");
}

std::string query_from_url(const std::string& url)
{
    return uriPart(url, &soup_uri_get_query, "query_from_url(): Can't create SoupURI");
}

std::string uri_encode(const std::string& text)
{
    return adoptGlibStringResult(soup_uri_encode(text.c_str(), ""));
}

std::string uri_decode(const std::string& text)
{
    return adoptGlibStringResult(soup_uri_decode(text.c_str()));
}

bool domainExists(const std::string& host)
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    SoupAddress* address = soup_address_new(host.c_str(), 0);
    const guint status = soup_address_resolve_sync(address, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(address);
    return status == SOUP_STATUS_OK;
}

// GLib's host-name conversions read past the end of text that is not valid UTF-8, and the names
// come from pages and scripts: such a name is refused like any other name GLib rejects.
static bool isValidUtf8Text(const std::string& text)
{
    return g_utf8_validate(text.c_str(), -1, nullptr);
}

std::string hostname_to_ascii(const std::string& host)
{
    if (!isValidUtf8Text(host)) {
        return std::string();
    }
    return adoptGlibStringResult(g_hostname_to_ascii(host.c_str()));
}

std::string hostname_to_unicode(const std::string& host)
{
    if (!isValidUtf8Text(host)) {
        return std::string();
    }
    return adoptGlibStringResult(g_hostname_to_unicode(host.c_str()));
}
