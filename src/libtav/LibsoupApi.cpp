#include "libtav/LibsoupApi.h"

#include "commons/MemoryDebugging.h"
#include "commons/UrlUtils.h"
#include "libtav/ExecutionContext.h"

#include <luabind/class.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char* const kOwnedUriName = "SoupURI_PtrHolder";

// A type that no script value converts to: the setter of a text field the script must not write
// (libsoup's message owns the text, and a pointer into a Lua string would outlive it).
struct Unassignable {};

}  // namespace

namespace luabind {

template <>
struct default_converter<WrappedForLuabind::ScriptBytes> : native_converter_base<WrappedForLuabind::ScriptBytes> {
    static int compute_score(lua_State* L, int index)
    {
        int type = lua_type(L, index);
        return type == LUA_TSTRING || type == LUA_TNIL ? 0 : -1;
    }

    WrappedForLuabind::ScriptBytes from(lua_State* L, int index)
    {
        size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        return data ? WrappedForLuabind::ScriptBytes{data, size} : WrappedForLuabind::ScriptBytes{"", 0};
    }

    void to(lua_State* L, WrappedForLuabind::ScriptBytes const& value) { lua_pushlstring(L, value.data, value.size); }
};

template <> struct default_converter<Unassignable> : native_converter_base<Unassignable> {
    static int compute_score(lua_State*, int) { return -1; }
    Unassignable from(lua_State*, int) { return Unassignable(); }
    void to(lua_State* L, Unassignable const&) { lua_pushnil(L); }
};

}  // namespace luabind

std::string toString(SoupBuffer* buffer)
{
    if (!buffer || !buffer->data)
        return std::string();
    return std::string(buffer->data, buffer->length);
}

std::string toString(SoupMessageBody* body)
{
    // A body that does not accumulate has nothing to join: libsoup refuses to flatten it.
    if (!body || !soup_message_body_get_accumulate(body))
        return std::string();
    // Flattening leaves the joined bytes in body->data; the returned buffer is only a reference.
    SoupBuffer* flat = soup_message_body_flatten(body);
    if (!flat)
        return std::string();
    soup_buffer_free(flat);
    if (!body->data || body->length <= 0)
        return std::string();
    return std::string(body->data, static_cast<size_t>(body->length));
}

std::string soupMessageGetURIAsString(SoupMessage* msg)
{
    SoupURI* uri = msg ? soup_message_get_uri(msg) : nullptr;
    return uri ? WrappedForLuabind::soup_uri_to_string(uri) : std::string();
}

void soup_message_disable_cookies(SoupMessage* msg)
{
    soup_message_disable_feature(msg, SOUP_TYPE_COOKIE_JAR);
}

bool hostname_is_non_ascii(const std::string& host)
{
    return g_hostname_is_non_ascii(host.c_str()) != 0;
}

bool hostname_is_ascii_encoded(const std::string& host)
{
    return g_hostname_is_ascii_encoded(host.c_str()) != 0;
}

bool hostname_is_ip_address(const std::string& host)
{
    return g_hostname_is_ip_address(host.c_str()) != 0;
}

namespace WrappedForLuabind {

SoupURI_PtrHolder::SoupURI_PtrHolder(SoupURI* adopted) : uri(adopted)
{
    if (uri)
        MemoryDebugging::creatingInstance(kOwnedUriName);
}

SoupURI_PtrHolder::SoupURI_PtrHolder(const SoupURI_PtrHolder& other)
    : SoupURI_PtrHolder(other.uri ? ::soup_uri_copy(other.uri) : nullptr)
{
}

SoupURI_PtrHolder::SoupURI_PtrHolder(SoupURI_PtrHolder&& other) noexcept : uri(other.uri)
{
    other.uri = nullptr;
}

SoupURI_PtrHolder& SoupURI_PtrHolder::operator=(SoupURI_PtrHolder other) noexcept
{
    std::swap(uri, other.uri);
    return *this;
}

SoupURI_PtrHolder::~SoupURI_PtrHolder()
{
    if (uri) {
        soup_uri_free(uri);
        MemoryDebugging::destroyingInstance(kOwnedUriName);
    }
}

SoupURI* get_pointer(const SoupURI_PtrHolder& holder)
{
    return holder.uri;
}

SoupURI* SoupMessageURIView::current() const
{
    return which == URI ? ::soup_message_get_uri(msg) : ::soup_message_get_first_party(msg);
}

SoupURI* get_pointer(const SoupMessageURIView& view)
{
    return view.current();
}

void SoupMessageHeaders::append(const char* name, const char* value)
{
    soup_message_headers_append(headers, name, value);
}

void SoupMessageHeaders::replace(const char* name, const char* value)
{
    soup_message_headers_replace(headers, name, value);
}

void SoupMessageHeaders::remove(const char* name)
{
    soup_message_headers_remove(headers, name);
}

void SoupMessageHeaders::clear()
{
    soup_message_headers_clear(headers);
}

void SoupMessageHeaders::cleanConnectionHeaders()
{
    soup_message_headers_clean_connection_headers(headers);
}

const char* SoupMessageHeaders::getOne(const char* name) const
{
    return soup_message_headers_get_one(headers, name);
}

const char* SoupMessageHeaders::getList(const char* name) const
{
    return soup_message_headers_get_list(headers, name);
}

luabind::object SoupMessageHeaders::iter(lua_State* L) const
{
    std::unique_ptr<SoupMessageHeadersIter> iterator(new SoupMessageHeadersIter);
    soup_message_headers_iter_init(iterator.get(), headers);
    // The script object owns the iterator; as the closure's upvalue it lives as long as the loop.
    luabind::detail::make_instance(L, std::move(iterator));
    lua_pushcclosure(L, &SoupMessageHeaders::iteratorClosure, 1);
    luabind::object closure(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return closure;
}

int SoupMessageHeaders::iteratorClosure(lua_State* L)
{
    luabind::object owner(luabind::from_stack(L, lua_upvalueindex(1)));
    boost::optional<SoupMessageHeadersIter*> iterator = luabind::object_cast_nothrow<SoupMessageHeadersIter*>(owner);
    const char* name = nullptr;
    const char* value = nullptr;
    if (!iterator || !*iterator || !soup_message_headers_iter_next(*iterator, &name, &value))
        return 0;
    lua_pushstring(L, name);
    lua_pushstring(L, value);
    return 2;
}

void soup_message_set_request(SoupMessage* msg, const char* contentType, int /*memoryUse*/, ScriptBytes body,
                              double length)
{
    // libsoup always copies: the script's string may be collected as soon as the call returns.
    // A negative (or NaN) length counts as 0, a longer one as the string's own length.
    size_t n = 0;
    if (length > 0)
        n = length >= static_cast<double>(body.size) ? body.size : static_cast<size_t>(length);
    ::soup_message_set_request(msg, contentType, SOUP_MEMORY_COPY, body.data, n);
}

void soup_message_set_uri(SoupMessage* msg, SoupURI* uri)
{
    // libsoup frees its URI before copying the new one, so the message's own URI (a view read by
    // getURI) would be copied after it was freed. Hand it a copy of ours.
    SoupURI_PtrHolder copy(::soup_uri_copy(uri));
    ::soup_message_set_uri(msg, copy.uri);
}

void soup_message_set_http_version(SoupMessage* msg, int version)
{
    ::soup_message_set_http_version(msg, static_cast<SoupHTTPVersion>(version));
}

void soup_message_set_flags(SoupMessage* msg, unsigned int flags)
{
    ::soup_message_set_flags(msg, static_cast<SoupMessageFlags>(flags));
}

SoupMessageURIView soup_message_get_uri(SoupMessage* msg)
{
    return SoupMessageURIView(msg, SoupMessageURIView::URI);
}

SoupMessageURIView soup_message_get_first_party(SoupMessage* msg)
{
    return SoupMessageURIView(msg, SoupMessageURIView::FirstParty);
}

bool soup_message_get_https_status(SoupMessage* msg)
{
    return ::soup_message_get_https_status(msg, nullptr, nullptr) != 0;
}

GTlsCertificate* soup_message_get_gtls_certificate(SoupMessage* msg)
{
    GTlsCertificate* certificate = nullptr;
    ::soup_message_get_https_status(msg, &certificate, nullptr);
    return certificate;
}

unsigned int soup_message_get_certificate_flag(SoupMessage* msg)
{
    GTlsCertificateFlags flags = GTlsCertificateFlags(0);
    ::soup_message_get_https_status(msg, nullptr, &flags);
    return static_cast<unsigned int>(flags);
}

SoupMessageHeaders soup_message_get_request_headers(SoupMessage* msg)
{
    return SoupMessageHeaders(msg->request_headers);
}

SoupMessageHeaders soup_message_get_response_headers(SoupMessage* msg)
{
    return SoupMessageHeaders(msg->response_headers);
}

std::string soup_uri_to_string(SoupURI* uri)
{
    return adoptGlibStringResult(::soup_uri_to_string(uri, FALSE));
}

SoupURI_PtrHolder soup_uri_copy(SoupURI* uri)
{
    return SoupURI_PtrHolder(::soup_uri_copy(uri));
}

SoupURI_PtrHolder soup_uri_new(const char* text)
{
    return SoupURI_PtrHolder(::soup_uri_new(text));
}

SoupURI_PtrHolder soup_uri_new_with_base(SoupURI* base, const char* text)
{
    return SoupURI_PtrHolder(::soup_uri_new_with_base(base, text));
}

}  // namespace WrappedForLuabind

namespace {

// The number of the second toString form is accepted and not used.
std::string uriToStringWithFlag(SoupURI* uri, double)
{
    return WrappedForLuabind::soup_uri_to_string(uri);
}

const char* messageMethod(const SoupMessage& msg)
{
    return msg.method;
}

const char* messageReasonPhrase(const SoupMessage& msg)
{
    return msg.reason_phrase;
}

void rejectWrite(SoupMessage&, Unassignable) {}

std::string bufferToString(SoupBuffer* buffer)
{
    return toString(buffer);
}

std::string bodyToString(SoupMessageBody* body)
{
    return toString(body);
}

}  // namespace

void registerLibsoupApi(lua_State* L)
{
    using luabind::class_;
    using luabind::def;
    namespace W = WrappedForLuabind;

    // clang-format off
    luabind::module(L)[
        class_<SoupMessage>("SoupMessage")
            .def("setPostData", &W::soup_message_set_request)
            .def("setHTTPVersion", &W::soup_message_set_http_version)
            .def("getHTTPVersion", &::soup_message_get_http_version)
            .def("setURI", &W::soup_message_set_uri)
            .def("getURI", &W::soup_message_get_uri)
            .def("setStatus", &::soup_message_set_status)
            .def("setStatusFull", &::soup_message_set_status_full)
            .def("isKeepAlive", &::soup_message_is_keepalive)
            .def("getHTTPSStatus", &W::soup_message_get_https_status)
            .def("getGTLSCertificate", &W::soup_message_get_gtls_certificate)
            .def("getCertificateFlag", &W::soup_message_get_certificate_flag)
            .def("setFirstParty", &::soup_message_set_first_party)
            .def("getFirstParty", &W::soup_message_get_first_party)
            .def("setFlags", &W::soup_message_set_flags)
            .def("getFlags", &::soup_message_get_flags)
            .property("method", &messageMethod, &rejectWrite)
            .def_readwrite("status_code", &SoupMessage::status_code)
            .property("reason_phrase", &messageReasonPhrase, &rejectWrite)
            .def_readonly("request_body", &SoupMessage::request_body)
            .def_readonly("response_body", &SoupMessage::response_body)
            .def("getRequestHeaders", &W::soup_message_get_request_headers)
            .def("getResponseHeaders", &W::soup_message_get_response_headers)
            .def("disableCookies", &::soup_message_disable_cookies),
        class_<SoupURI>("SoupURI")
            .def("toString", &W::soup_uri_to_string)
            .def("toString", &uriToStringWithFlag)
            .def("copy", &W::soup_uri_copy)
            .def("setScheme", &::soup_uri_set_scheme)
            .def("getScheme", &::soup_uri_get_scheme)
            .def("setUser", &::soup_uri_set_user)
            .def("getUser", &::soup_uri_get_user)
            .def("setPassword", &::soup_uri_set_password)
            .def("getPassword", &::soup_uri_get_password)
            .def("setHost", &::soup_uri_set_host)
            .def("getHost", &::soup_uri_get_host)
            .def("setPort", &::soup_uri_set_port)
            .def("getPort", &::soup_uri_get_port)
            .def("setPath", &::soup_uri_set_path)
            .def("getPath", &::soup_uri_get_path)
            .def("setQuery", &::soup_uri_set_query)
            .def("getQuery", &::soup_uri_get_query)
            .def("setFragment", &::soup_uri_set_fragment)
            .def("getFragment", &::soup_uri_get_fragment)
            .scope[
                def("new", &W::soup_uri_new),
                def("newWithBase", &W::soup_uri_new_with_base),
                def("equal", &::soup_uri_equal)
            ],
        class_<SoupMessageBody>("SoupMessageBody")
            .def("toString", &bodyToString),
        class_<SoupBuffer>("SoupBuffer")
            .def("toString", &bufferToString),
        class_<GIOStream>("GIOStream"),
        class_<W::SoupMessageHeaders>("SoupMessageHeaders")
            .def("append", &W::SoupMessageHeaders::append)
            .def("replace", &W::SoupMessageHeaders::replace)
            .def("remove", &W::SoupMessageHeaders::remove)
            .def("clear", &W::SoupMessageHeaders::clear)
            .def("cleanConnectionHeaders", &W::SoupMessageHeaders::cleanConnectionHeaders)
            .def("getOne", &W::SoupMessageHeaders::getOne)
            .def("getList", &W::SoupMessageHeaders::getList)
            .def("get", &W::SoupMessageHeaders::getList)
            .def("iter", &W::SoupMessageHeaders::iter),
        class_<SoupMessageHeadersIter>("SoupMessageHeadersIter"),
        class_<GTlsCertificate>("GTlsCertificate"),
        class_<GTlsCertificateFlags>("GTlsCertificateFlags"),
        luabind::namespace_("Hostname")[
            def("toAscii", &hostname_to_ascii),
            def("toUnicode", &hostname_to_unicode),
            def("isNonAscii", &hostname_is_non_ascii),
            def("isAsciiEncoded", &hostname_is_ascii_encoded),
            def("isIPAddress", &hostname_is_ip_address),
            def("domainExists", &domainExists)
        ]
    ];
    // clang-format on
}
