#include "libtav/LibsoupApi.h"

#include "commons/MemoryDebugging.h"
#include "libtav/ExecutionContext.h"

#include "support/HttpServer.h"
#include "support/ScriptState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A state with the libsoup bindings and a fresh message pushed as the global msg.
class Soup : public ::testing::Test, protected tavtest::ScriptState {
protected:
    void SetUp() override
    {
        registerLibsoupApi(L());
        message = soup_message_new("GET", "http://example.com/a?b=c");
        ASSERT_NE(message, nullptr);
        push("msg", message);
    }

    void TearDown() override
    {
        close();
        if (message)
            g_object_unref(message);
    }

    // The bytes of a string-valued expression.
    std::string bytes(const std::string& expression)
    {
        run("__bytes = " + expression);
        return luabind::object_cast<std::string>(luabind::globals(L())["__bytes"]);
    }

    template <typename T> void push(const char* name, T value) { set(name, value); }

    SoupMessage* message = nullptr;
};

bool isOverloadError(const std::string& description)
{
    return description.rfind("error: No matching overload found", 0) == 0;
}

int liveOwnedUris()
{
    for (const auto& entry : MemoryDebugging::instanceCounts)
        if (std::string(entry.first) == "SoupURI_PtrHolder")
            return entry.second;
    return 0;
}

TEST_F(Soup, RegistersEveryClassAndTheHostnameNamespace)
{
    for (const char* name : {"SoupMessage", "SoupURI", "SoupMessageBody", "SoupBuffer", "GIOStream",
                             "SoupMessageHeaders", "SoupMessageHeadersIter", "GTlsCertificate", "GTlsCertificateFlags"})
        EXPECT_EQ(describe(std::string("type(") + name + ")"), "string userdata") << name;
    EXPECT_EQ(describe("type(Hostname)"), "string table");
}

TEST_F(Soup, GenericForWalksEveryHeaderOnceAndEndsForGood)
{
    run(R"(
        local h = msg:getRequestHeaders()
        h:clear()
        h:append("A", "1")
        h:append("B", "2")
        h:append("C", "3")
        seen = ""
        for name, value in h:iter() do seen = seen .. name .. "=" .. value .. ";" end
        local f = h:iter()
        f() f() f()
        local last = select('#', f())
        afterEnd = last + select('#', f())
        empty = msg:getResponseHeaders()
        emptyRuns = 0
        for _ in empty:iter() do emptyRuns = emptyRuns + 1 end
    )");
    EXPECT_EQ(bytes("seen"), "A=1;B=2;C=3;");
    EXPECT_EQ(describe("afterEnd"), "number 0");
    EXPECT_EQ(describe("emptyRuns"), "number 0");
}

TEST_F(Soup, HeaderViewEditsTheMessageHeaders)
{
    run(R"(
        local h = msg:getRequestHeaders()
        h:append("Accept", "a")
        h:append("Accept", "b")
        h:replace("X-One", "1")
        h:replace("X-One", "2")
        h:append("Connection", "X-Hop")
        h:append("X-Hop", "gone")
    )");
    EXPECT_EQ(std::string(soup_message_headers_get_one(message->request_headers, "X-One")), "2");
    EXPECT_EQ(describe("msg:getRequestHeaders():getList('accept')"), "string a, b");
    EXPECT_EQ(describe("msg:getRequestHeaders():get('Accept')"), "string a, b");
    EXPECT_EQ(describe("msg:getRequestHeaders():getOne('x-one')"), "string 2");
    EXPECT_EQ(describe("msg:getRequestHeaders():getOne('Absent')"), "nil");
    EXPECT_EQ(describe("msg:getRequestHeaders():getList('Absent')"), "nil");

    run("msg:getRequestHeaders():cleanConnectionHeaders()");
    EXPECT_EQ(soup_message_headers_get_one(message->request_headers, "X-Hop"), nullptr);
    run("msg:getRequestHeaders():remove('X-One')");
    EXPECT_EQ(soup_message_headers_get_one(message->request_headers, "X-One"), nullptr);
    run("msg:getRequestHeaders():clear()");
    EXPECT_EQ(describe("msg:getRequestHeaders():getOne('Accept')"), "nil");

    EXPECT_TRUE(isOverloadError(describe("msg:getRequestHeaders():getOne(5)")));
    EXPECT_TRUE(isOverloadError(describe("msg:getRequestHeaders():append('A')")));
}

TEST_F(Soup, FieldsStatusAndNumbers)
{
    EXPECT_EQ(describe("msg.method"), "string GET");
    EXPECT_TRUE(isOverloadError(describe("(function() msg.method = 'POST' end)()")));
    EXPECT_EQ(std::string(message->method), "GET");
    EXPECT_TRUE(isOverloadError(describe("(function() msg.reason_phrase = 'x' end)()")));

    soup_message_set_status(message, SOUP_STATUS_OK);
    run("msg.status_code = 404");
    EXPECT_EQ(message->status_code, 404u);
    EXPECT_EQ(describe("msg.reason_phrase"), "string OK");
    EXPECT_TRUE(isOverloadError(describe("(function() msg.status_code = '500' end)()")));
    EXPECT_EQ(message->status_code, 404u);
    run("msg:setStatus(404)");
    EXPECT_EQ(describe("msg.reason_phrase"), "string Not Found");
    run("msg:setStatusFull(418, 'Teapot')");
    EXPECT_EQ(describe("msg.status_code"), "number 418");
    EXPECT_EQ(describe("msg.reason_phrase"), "string Teapot");

    // Booleans of libsoup cross as the numbers 0 and 1. A response of known length may keep the
    // connection, unless the exchange is HTTP/1.0 without "Connection: keep-alive".
    soup_message_headers_set_content_length(message->response_headers, 0);
    run("msg:setHTTPVersion(1)");
    EXPECT_EQ(describe("msg:getHTTPVersion()"), "number 1");
    EXPECT_EQ(describe("msg:isKeepAlive()"), "number 1");
    run("msg:setHTTPVersion(0)");
    EXPECT_EQ(soup_message_get_http_version(message), SOUP_HTTP_1_0);
    EXPECT_EQ(describe("msg:isKeepAlive()"), "number 0");
    EXPECT_TRUE(isOverloadError(describe("msg:setHTTPVersion('1')"))) << "a numeric string is no number";

    run("msg:setFlags(" + std::to_string(SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_NEW_CONNECTION) + ")");
    EXPECT_EQ(soup_message_get_flags(message), SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_NEW_CONNECTION);
    EXPECT_EQ(describe("msg:getFlags()"),
              "number " + std::to_string(SOUP_MESSAGE_NO_REDIRECT | SOUP_MESSAGE_NEW_CONNECTION));

    // Not sent over TLS: no status, no certificate, no flags.
    EXPECT_EQ(describe("msg:getHTTPSStatus()"), "boolean false");
    EXPECT_EQ(describe("msg:getGTLSCertificate()"), "nil");
    EXPECT_EQ(describe("msg:getCertificateFlag()"), "number 0");

    run("msg:disableCookies()");
    EXPECT_TRUE(soup_message_is_feature_disabled(message, SOUP_TYPE_COOKIE_JAR));

    // nil is no message, and the class cannot be called to make one.
    EXPECT_TRUE(isOverloadError(describe("msg.getRequestHeaders(nil)")));
    EXPECT_TRUE(isOverloadError(describe("msg.setURI(msg, nil)")));
    EXPECT_EQ(describe("SoupMessage()").rfind("error: ", 0), 0u);
}

TEST_F(Soup, UriTextPartsAndEquality)
{
    run("u = SoupURI.new('https://user:pw@example.com:8443/p/q?x=1#frag')");
    // libsoup leaves the password out of the text.
    EXPECT_EQ(describe("u:toString()"), "string https://user@example.com:8443/p/q?x=1#frag");
    EXPECT_EQ(describe("u:toString(1)"), "string https://user@example.com:8443/p/q?x=1#frag");
    EXPECT_EQ(describe("u:getScheme()"), "string https");
    EXPECT_EQ(describe("u:getUser()"), "string user");
    EXPECT_EQ(describe("u:getPassword()"), "string pw");
    EXPECT_EQ(describe("u:getHost()"), "string example.com");
    EXPECT_EQ(describe("u:getPort()"), "number 8443");
    EXPECT_EQ(describe("u:getPath()"), "string /p/q");
    EXPECT_EQ(describe("u:getQuery()"), "string x=1");
    EXPECT_EQ(describe("u:getFragment()"), "string frag");

    run(R"(
        u:setScheme('http') u:setUser(nil) u:setPassword(nil) u:setHost('b.example') u:setPort(81)
        u:setPath('/r') u:setQuery(nil) u:setFragment('f')
    )");
    EXPECT_EQ(describe("u:toString()"), "string http://b.example:81/r#f");
    EXPECT_EQ(describe("u:getQuery()"), "nil");
    EXPECT_TRUE(isOverloadError(describe("u:setPort('81')")));

    EXPECT_EQ(describe("SoupURI.newWithBase(SoupURI.new('http://a.example/x/y'), '../z?q'):toString()"),
              "string http://a.example/z?q");

    EXPECT_EQ(describe("SoupURI.new('not a uri')"), "nil");
    EXPECT_EQ(describe("SoupURI.new('')"), "nil");
    EXPECT_EQ(describe("SoupURI.equal(SoupURI.new('http://a/b'), SoupURI.new('http://a/b'))"), "number 1");
    EXPECT_EQ(describe("SoupURI.equal(SoupURI.new('http://a/b'), SoupURI.new('http://a/c'))"), "number 0");
    EXPECT_TRUE(isOverloadError(describe("SoupURI.equal(nil, SoupURI.new('http://a/b'))")));
}

TEST_F(Soup, OwnedUrisAreFreedOnceWhenCollected)
{
    const int before = liveOwnedUris();
    run("a = SoupURI.new('http://a.example/') b = a:copy() c = msg:getURI():copy()");
    EXPECT_EQ(liveOwnedUris(), before + 3);
    run("a = nil b = nil");
    collect();
    EXPECT_EQ(liveOwnedUris(), before + 1);
    close();  // closing the state frees the rest
    EXPECT_EQ(liveOwnedUris(), before);
}

// A URI read from the message follows the message: it never dangles after setURI, and in-place
// edits reach the message. A copy is the script's own.
TEST_F(Soup, MessageUriStaysValidAcrossSetUri)
{
    run(R"(
        old = msg:getURI()
        saved = old:copy()
        msg:setURI(SoupURI.new('http://other.example/new'))
        collectgarbage()
    )");
    EXPECT_EQ(describe("old:toString()"), "string http://other.example/new");
    EXPECT_EQ(describe("saved:toString()"), "string http://example.com/a?b=c");

    run("old:setPath('/edited')");
    EXPECT_EQ(soupMessageGetURIAsString(message), "http://other.example/edited");

    // The message's own URI given back to it.
    run("msg:setURI(msg:getURI()) msg:setURI(old)");
    EXPECT_EQ(soupMessageGetURIAsString(message), "http://other.example/edited");

    EXPECT_EQ(describe("msg:getFirstParty()"), "nil");
    run("fp = nil msg:setFirstParty(SoupURI.new('http://first.example/')) fp = msg:getFirstParty()");
    run("msg:setFirstParty(SoupURI.new('http://second.example/')) msg:setFirstParty(fp)");
    EXPECT_EQ(describe("fp:toString()"), "string http://second.example/");
    EXPECT_EQ(describe("SoupURI.equal(fp, msg:getFirstParty())"), "number 1");
}

TEST_F(Soup, SetPostDataAlwaysCopiesAtMostTheStringsBytes)
{
    struct Case {
        const char* what;
        const char* body;  // Lua expression
        const char* length;  // Lua expression
        int memoryUse;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"length beyond the string", "'hello'", "1000000", SOUP_MEMORY_COPY, "hello"},
        {"shorter length", "'hello'", "3", SOUP_MEMORY_COPY, "hel"},
        {"negative length", "'hello'", "-5", SOUP_MEMORY_COPY, ""},
        {"NaN length", "'hello'", "0/0", SOUP_MEMORY_COPY, ""},
        {"static memory use", "string.rep('s', 64)", "64", SOUP_MEMORY_STATIC, std::string(64, 's')},
        {"take memory use", "string.rep('t', 64)", "64", SOUP_MEMORY_TAKE, std::string(64, 't')},
        {"zero byte inside", "'a\\0b'", "3", SOUP_MEMORY_COPY, std::string("a\0b", 3)},
        {"nil body", "nil", "5", SOUP_MEMORY_COPY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoupMessage* m = soup_message_new("POST", "http://example.com/");
        push("m", m);
        run(std::string("body = ") + c.body);
        run(std::string("m:setPostData('text/plain', ") + std::to_string(c.memoryUse) + ", body, " + c.length + ")");
        lua_getglobal(L(), "body");
        const char* scriptBytes = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        run("body = nil");
        collect();

        SoupBuffer* flat = soup_message_body_flatten(m->request_body);
        EXPECT_EQ(std::string(flat->data, flat->length), c.expected);
        if (scriptBytes && flat->length) {
            EXPECT_NE(static_cast<const void*>(flat->data), static_cast<const void*>(scriptBytes)) << "not copied";
        }
        soup_buffer_free(flat);
        EXPECT_STREQ(soup_message_headers_get_content_type(m->request_headers, nullptr), "text/plain");
        push("m", luabind::object());
        g_object_unref(m);
    }
    EXPECT_TRUE(isOverloadError(describe("msg:setPostData('text/plain', 2, 5, 1)")));
    EXPECT_TRUE(isOverloadError(describe("msg:setPostData('text/plain', 2, 'x', '1')")));
}

TEST_F(Soup, BodiesAndBuffersGiveEveryByte)
{
    const std::string withZero("x\0y\0z", 5);
    soup_message_body_append(message->response_body, SOUP_MEMORY_COPY, withZero.data(), 2);
    soup_message_body_append(message->response_body, SOUP_MEMORY_COPY, withZero.data() + 2, 3);
    EXPECT_EQ(bytes("msg.response_body:toString()"), withZero);
    EXPECT_EQ(toString(message->response_body), withZero);
    EXPECT_EQ(bytes("msg.request_body:toString()"), "");

    SoupBuffer* buffer = soup_buffer_new(SOUP_MEMORY_COPY, withZero.data(), withZero.size());
    push("buf", buffer);
    EXPECT_EQ(bytes("buf:toString()"), withZero);
    push("buf", luabind::object());
    soup_buffer_free(buffer);

    // A body read from the message keeps the message's script object alive.
    run("body = msg.response_body msg = nil collectgarbage()");
    EXPECT_EQ(bytes("body:toString()"), withZero);
}

// Counts libsoup's critical warnings (a function called on a value it refuses) while it lives.
class LibsoupCriticals {
public:
    LibsoupCriticals() : _handler(g_log_set_handler("libsoup", G_LOG_LEVEL_CRITICAL, &count, &_count)) {}
    ~LibsoupCriticals() { g_log_remove_handler("libsoup", _handler); }
    int count() const { return _count; }

private:
    static void count(const gchar*, GLogLevelFlags, const gchar*, gpointer counter) { ++*static_cast<int*>(counter); }
    int _count = 0;
    guint _handler;
};

// A body that does not accumulate keeps no joined bytes: it reads as "" (libsoup cannot flatten it)
// from a script and from the host, whichever way it stopped accumulating; once it accumulates
// again it gives every byte.
TEST_F(Soup, BodyThatDoesNotAccumulateReadsEmpty)
{
    const std::string withZero("p\0q", 3);
    struct Case {
        const char* what;
        bool fromScript;
    } cases[] = {
        {"setFlags(8) from a script", true},
        {"accumulate set FALSE by the host", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoupMessage* m = soup_message_new("GET", "http://example.com/");
        push("m", m);
        soup_message_body_append(m->response_body, SOUP_MEMORY_COPY, withZero.data(), withZero.size());
        LibsoupCriticals criticals;
        if (c.fromScript)
            run("m:setFlags(" + std::to_string(SOUP_MESSAGE_OVERWRITE_CHUNKS) + ")");
        else
            soup_message_body_set_accumulate(m->response_body, FALSE);
        ASSERT_FALSE(soup_message_body_get_accumulate(m->response_body));

        EXPECT_EQ(bytes("m.response_body:toString()"), "");
        EXPECT_EQ(toString(m->response_body), "");
        EXPECT_EQ(criticals.count(), 0);

        if (c.fromScript)
            run("m:setFlags(0)");
        else
            soup_message_body_set_accumulate(m->response_body, TRUE);
        EXPECT_EQ(bytes("m.response_body:toString()"), withZero);
        EXPECT_EQ(toString(m->response_body), withZero);
        push("m", luabind::object());
        g_object_unref(m);
    }
}

TEST(Hostname, ChecksAndConversions)
{
    ExecutionContext context;
    registerLibsoupApi(context.luaState);
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"Hostname.isIPAddress('192.168.1.10')", "true"},
        {"Hostname.isIPAddress('2001:db8::1')", "true"},
        {"Hostname.isIPAddress('example.com')", "false"},
        {"Hostname.isNonAscii('b\\195\\188cher.de')", "true"},
        {"Hostname.isNonAscii('buecher.de')", "false"},
        {"Hostname.isAsciiEncoded('xn--bcher-kva.de')", "true"},
        {"Hostname.isAsciiEncoded('buecher.de')", "false"},
        {"Hostname.toAscii('b\\195\\188cher.de')", "xn--bcher-kva.de"},
        {"Hostname.toUnicode('xn--bcher-kva.de')",
         "b\xc3\xbc"
         "cher.de"},
        {"Hostname.domainExists('localhost')", "true"},
        {"pcall(Hostname.isIPAddress, 127)", "false"},
    };
    for (const Case& c : cases) {
        std::string chunk = std::string("return tostring(") + c.expression + ")";
        ASSERT_EQ(luaL_loadstring(context.luaState, chunk.c_str()), 0);
        context.stackCall(0, 1);
        EXPECT_EQ(_stackGetString(context.luaState), c.expected) << c.expression;
        lua_pop(context.luaState, 1);
    }
}

// A message really sent over TLS to the local server, so that its status, certificate, flags,
// response headers and body come from libsoup itself.
class SentOverTls : public Soup {
protected:
    void send(tavtest::HttpServer& server, bool strict)
    {
        GError* error = nullptr;
        GTlsDatabase* database = g_tls_file_database_new(tavtest::TestCa::get().caCert.c_str(), &error);
        ASSERT_NE(database, nullptr) << (error ? error->message : "");
        SoupSession* session = soup_session_new_with_options(SOUP_SESSION_TLS_DATABASE, database,
                                                             SOUP_SESSION_SSL_STRICT, strict, nullptr);
        sent = soup_message_new("GET", server.url("/page").c_str());
        status = soup_session_send_message(session, sent);
        g_object_unref(session);
        g_object_unref(database);
        push("sent", sent);
    }

    void TearDown() override
    {
        Soup::TearDown();
        if (sent)
            g_object_unref(sent);
    }

    SoupMessage* sent = nullptr;
    guint status = 0;
};

tavtest::HttpResponse page(const tavtest::HttpRequest&)
{
    tavtest::HttpResponse response;
    response.headers = {{"X-First", "1"}, {"X-Second", "two"}};
    response.body = std::string("ab\0cd", 5);
    return response;
}

TEST_F(SentOverTls, StatusCertificateHeadersAndBodyAreReal)
{
    tavtest::HttpServer server(page, tavtest::HttpServer::Https);
    send(server, true);
    ASSERT_EQ(status, SOUP_STATUS_OK);

    EXPECT_EQ(describe("sent:getHTTPSStatus()"), "boolean true");
    EXPECT_EQ(describe("sent:getCertificateFlag()"), "number 0");
    EXPECT_EQ(describe("sent:getGTLSCertificate()"), "object");
    GTlsCertificate* certificate = nullptr;
    soup_message_get_https_status(sent, &certificate, nullptr);
    run("cert = sent:getGTLSCertificate()");
    EXPECT_EQ(luabind::object_cast<GTlsCertificate*>(luabind::globals(L())["cert"]), certificate);

    EXPECT_EQ(describe("sent.status_code"), "number 200");
    EXPECT_EQ(describe("sent:getResponseHeaders():getOne('x-second')"), "string two");
    run(R"(
        names = ""
        for name, value in sent:getResponseHeaders():iter() do
            if name:sub(1, 2) == "X-" then names = names .. name .. "=" .. value .. ";" end
        end
    )");
    EXPECT_EQ(bytes("names"), "X-First=1;X-Second=two;");
    EXPECT_EQ(bytes("sent.response_body:toString()"), std::string("ab\0cd", 5));
    EXPECT_EQ(describe("sent:getURI():getPort()"), "number " + std::to_string(server.port()));
}

TEST_F(SentOverTls, CertificateForAnotherHostShowsInTheFlags)
{
    tavtest::HttpServer server(page, tavtest::HttpServer::Https, tavtest::HttpServer::WrongHost);
    send(server, false);
    ASSERT_EQ(status, SOUP_STATUS_OK);
    EXPECT_EQ(describe("sent:getCertificateFlag()"), "number " + std::to_string(G_TLS_CERTIFICATE_BAD_IDENTITY));
    EXPECT_EQ(describe("sent:getHTTPSStatus()"), "boolean true");
}

}  // namespace
