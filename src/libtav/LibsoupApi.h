// Script classes over libsoup 2.4 messages, URIs, bodies and headers, the TLS certificate a message
// received, and the host-name helpers (namespace Hostname).
//
// The host pushes SoupMessage (and SoupBuffer, GIOStream) pointers into a state as script objects;
// the bindings never keep them alive, so a rule may use them only while the host holds them. A
// SoupURI that a script makes (new, newWithBase, copy) is its own and is freed when collected; a
// SoupURI read from a message is a view that finds the message's current URI at every use, so it
// never points at a URI the message has replaced.
#pragma once

#include <libsoup/soup.h>

#include <luabind/detail/policy.hpp>
#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include <string>

void registerLibsoupApi(lua_State* L);

// The buffer's bytes (zero bytes included); "" for NULL.
std::string toString(SoupBuffer* buffer);
// Flattens the body (the body keeps the joined buffer) and gives all its bytes; "" for a body
// that does not accumulate.
std::string toString(SoupMessageBody* body);
// The message's whole URI as text, "" when it has none.
std::string soupMessageGetURIAsString(SoupMessage* msg);
// No cookie jar handles this message.
void soup_message_disable_cookies(SoupMessage* msg);

// GLib's host-name tests on the text up to its first zero byte.
bool hostname_is_non_ascii(const std::string& host);
bool hostname_is_ascii_encoded(const std::string& host);
bool hostname_is_ip_address(const std::string& host);

namespace WrappedForLuabind {

// Owns one URI (or none). Copies are deep (soup_uri_copy); the live owned URIs are counted under
// MemoryDebugging's name "SoupURI_PtrHolder".
class SoupURI_PtrHolder {
public:
    explicit SoupURI_PtrHolder(SoupURI* adopted = nullptr);
    SoupURI_PtrHolder(const SoupURI_PtrHolder& other);
    SoupURI_PtrHolder(SoupURI_PtrHolder&& other) noexcept;
    SoupURI_PtrHolder& operator=(SoupURI_PtrHolder other) noexcept;
    ~SoupURI_PtrHolder();

    SoupURI* uri;
};

SoupURI* get_pointer(const SoupURI_PtrHolder& holder);

// A message's request URI or first party, read anew at every use: in-place edits reach the
// message, and setURI/setFirstParty never leave it pointing at a freed URI. Valid while the
// message lives.
class SoupMessageURIView {
public:
    enum Which { URI, FirstParty };
    SoupMessageURIView(SoupMessage* msg, Which which) : msg(msg), which(which) {}

    SoupURI* current() const;

    SoupMessage* msg;
    Which which;
};

SoupURI* get_pointer(const SoupMessageURIView& view);

// A view of a message's request or response headers; not owned, never freed here.
class SoupMessageHeaders {
public:
    explicit SoupMessageHeaders(::SoupMessageHeaders* headers) : headers(headers) {}

    void append(const char* name, const char* value);
    void replace(const char* name, const char* value);
    void remove(const char* name);
    void clear();
    void cleanConnectionHeaders();
    const char* getOne(const char* name) const;
    const char* getList(const char* name) const;

    // The function for a generic for: each call gives the next name and value, then nothing. The
    // headers must not change, and the message must live, while a loop runs.
    luabind::object iter(lua_State* L) const;
    static int iteratorClosure(lua_State* L);

    ::SoupMessageHeaders* headers;
};

// A script text parameter that also takes nil, read with its length (zero bytes included).
struct ScriptBytes {
    const char* data;  // "" for nil
    size_t size;
};

// Adapters that bear the name of the libsoup function they stand for.
void soup_message_set_request(SoupMessage* msg, const char* contentType, int memoryUse, ScriptBytes body,
                              double length);
void soup_message_set_uri(SoupMessage* msg, SoupURI* uri);
void soup_message_set_http_version(SoupMessage* msg, int version);
void soup_message_set_flags(SoupMessage* msg, unsigned int flags);
SoupMessageURIView soup_message_get_uri(SoupMessage* msg);
SoupMessageURIView soup_message_get_first_party(SoupMessage* msg);
bool soup_message_get_https_status(SoupMessage* msg);
GTlsCertificate* soup_message_get_gtls_certificate(SoupMessage* msg);
unsigned int soup_message_get_certificate_flag(SoupMessage* msg);
SoupMessageHeaders soup_message_get_request_headers(SoupMessage* msg);
SoupMessageHeaders soup_message_get_response_headers(SoupMessage* msg);

std::string soup_uri_to_string(SoupURI* uri);
SoupURI_PtrHolder soup_uri_copy(SoupURI* uri);
SoupURI_PtrHolder soup_uri_new(const char* text);
SoupURI_PtrHolder soup_uri_new_with_base(SoupURI* base, const char* text);

}  // namespace WrappedForLuabind

namespace luabind {

namespace tav_detail {

// The binding runtime lets nil through as a NULL pointer; libsoup objects never take NULL from a
// script, so nil is no match (the no-matching-overload error) and nothing is called.
struct NonNilPointerConverter : detail::pointer_converter {
    using detail::pointer_converter::apply;

    template <class T> int match(lua_State* L, detail::by_pointer<T> tag, int index)
    {
        if (lua_isnil(L, index))
            return -1;
        return detail::pointer_converter::match(L, tag, index);
    }
};

}  // namespace tav_detail

// Every unit that converts these pointers (the host's that pushes a message included) includes
// this header, so all see the same converters.
template <> struct default_converter<SoupMessage*> : tav_detail::NonNilPointerConverter {
};
template <> struct default_converter<SoupURI*> : tav_detail::NonNilPointerConverter {
};
template <> struct default_converter<SoupMessageBody*> : tav_detail::NonNilPointerConverter {
};
template <> struct default_converter<SoupBuffer*> : tav_detail::NonNilPointerConverter {
};

}  // namespace luabind
