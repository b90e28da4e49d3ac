#include "commons/UrlUtils.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(UrlPartsTest, PartsOfParsedUrls)
{
    struct Case {
        std::string url, host, path, query;
    } cases[] = {
        {"http://www.example.com/a/b.html?q=1%202", "www.example.com", "/a/b.html", "q=1%202"},
        {"http://www.example.com/a", "www.example.com", "/a", ""},
        {"https://user@HOST.com:8443/%7Euser/x/../c?x=1#frag", "HOST.com", "/~user/c", "x=1"},
        {"http://[::1]/p", "::1", "/p", ""},
        {"http://", "", "/", ""},  // parses, but has no host
        {"mailto:a@b.c", "", "a@b.c", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_from_url(c.url), c.host) << c.url;
        EXPECT_EQ(path_from_url(c.url), c.path) << c.url;
        EXPECT_EQ(query_from_url(c.url), c.query) << c.url;
    }
}

TEST(UrlPartsTest, RejectedUrlsNameTheFunction)
{
    for (const std::string url : {"", "not a url", "/relative/path"}) {
        struct Call {
            std::string (*fn)(const std::string&);
            const char* message;
        } calls[] = {
            {&host_from_url, "host_from_url(): Can't create SoupURI"},
            {&path_from_url, "path_from_url(): Can't create SoupURI"},
            {&query_from_url, "query_from_url(): Can't create SoupURI"},
        };
        for (const auto& call : calls) {
            try {
                call.fn(url);
                ADD_FAILURE() << "no throw for '" << url << "'";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), call.message);
            }
        }
    }
}

TEST(PercentEncodingTest, EncodeAndDecode)
{
    EXPECT_EQ(uri_encode("a b/c?d=e&f%g\"<>#\x01\xc3\xa9~"), "a%20b%2Fc%3Fd%3De&f%25g%22%3C%3E%23%01%C3%A9~");
    EXPECT_EQ(uri_encode(""), "");
    EXPECT_EQ(uri_decode("a%20b%2Fc%3f"), "a b/c?");
    EXPECT_EQ(uri_decode("plain/text"), "plain/text");
    EXPECT_EQ(uri_decode("ab%00cd"), "ab");  // ends at a decoded zero byte
    EXPECT_EQ(uri_decode("%2541"), "%41");  // one round only
    EXPECT_EQ(uri_decode(uri_encode("x y%z\xff")), "x y%z\xff");
    EXPECT_EQ(uri_decode(std::string("a\0%20", 5)), "a");  // C-string argument
}

TEST(HostnameTest, IdnaConversions)
{
    struct Case {
        std::string in, ascii, unicode;
    } cases[] = {
        {"bücher.example", "xn--bcher-kva.example", "bücher.example"},
        {"xn--bcher-kva.example", "xn--bcher-kva.example", "bücher.example"},
        {"münchen.DE", "xn--mnchen-3ya.de", "münchen.de"},
        {"EXAMPLE.com", "example.com", "example.com"},
        {"\xff\xfe.com", "", ""},  // not UTF-8: rejected
        {"ex\xc3", "", ""},  // a sequence cut at the end of the text
        {"\xe4\xb8.com", "", ""},  // a sequence cut inside the text
        {"a\xc0\xaf.com", "", ""},  // an overlong form
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hostname_to_ascii(c.in), c.ascii) << c.in;
        EXPECT_EQ(hostname_to_unicode(c.in), c.unicode) << c.in;
    }
}

TEST(HostnameTest, AdoptsGlibStrings)
{
    EXPECT_EQ(adoptGlibStringResult(nullptr), "");
    EXPECT_EQ(adoptGlibStringResult(g_strdup("owned")), "owned");  // released inside: a leak shows under ASan
    EXPECT_EQ(adoptGlibStringResult(g_strdup("")), "");
}

TEST(HostnameTest, DomainExists)
{
    // Only names that resolve without a DNS server: the hosts file and GLib's own ".localhost".
    EXPECT_TRUE(domainExists("localhost"));
    EXPECT_TRUE(domainExists("127.0.0.1"));
    EXPECT_TRUE(domainExists("rules.localhost"));
    // Names the resolver refuses before asking any server.
    EXPECT_FALSE(domainExists(""));
    EXPECT_FALSE(domainExists("bad..name"));
    EXPECT_FALSE(domainExists("a b"));
}
