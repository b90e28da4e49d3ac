#include "commons/AntiPhishingSolution.h"

#include "support/HttpServer.h"
#include "support/SearchService.h"
#include "support/TestSupport.h"

#include <JavaScriptCore/JavaScript.h>
#include <StandinControl.h>
#include <WebKit2/WKBundleFrame.h>
#include <WebKit2/WKBundleScriptWorld.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

using tavtest::HttpResponse;
using tavtest::LogCapture;
using tavtest::ScopedEnv;
using tavtest::SearchService;

namespace {

const char* const kSearchFailed = "AntiPhishing checking was skipped. The Google search was unsuccessful.\n";
const char* const kParseFailed = "AntiPhishing checking was skipped. The parse json was unsuccessful.\n";

HttpResponse json(const std::string& body, int status = 200)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, body, {}};
}

std::string nested(int depth)
{
    return "{\"items\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Values of the named parameter, in order.
std::vector<std::string> values(const std::string& query, const std::string& name)
{
    std::vector<std::string> found;
    for (const auto& parameter : SearchService::parameters(query)) {
        if (parameter.first == name)
            found.push_back(parameter.second);
    }
    return found;
}

Json::Value parse(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

}  // namespace

TEST(AntiPhishingSearchTest, RequestCarriesKeyEngineFieldsAndQuery)
{
    SearchService search;
    SearchService::Environment env(search);
    search.answerLinks("caf\xc3\xa9 bank", {"https://bank.example/"});

    EXPECT_FALSE(AntiPhishingSolution().check("caf%C3%A9+bank", "bank.example"));

    ASSERT_EQ(search.requestLines().size(), 1u);
    EXPECT_EQ(search.requestLines()[0],
              std::string("GET /customsearch/v1?key=") + SearchService::Environment::apiKey() +
                  "&cx=" + SearchService::Environment::cx() + "&fields=items/link&prettyPrint=false&q=caf%C3%A9+bank");
}

// Page text reaches the service as the value of "q" alone, whatever it holds; an encoded query is
// sent as it is.
TEST(AntiPhishingSearchTest, QueryIsOneParameter)
{
    SearchService search;
    SearchService::Environment env(search);
    struct Case {
        std::string query;
        std::string sent;  // the q parameter on the wire
        std::string decoded;  // what the service searches for
    } cases[] = {
        {"a&b#c d", "a%26b%23c%20d", "a&b#c d"},
        {"x&key=evil&cx=evil&q=other", "x%26key%3Devil%26cx%3Devil%26q%3Dother", "x&key=evil&cx=evil&q=other"},
        {"caf\xc3\xa9", "caf%C3%A9", "caf\xc3\xa9"},
        {"caf%C3%A9+login", "caf%C3%A9+login", "caf\xc3\xa9 login"},
        {"100% sure", "100%25%20sure", "100% sure"},
        {"%zz%4", "%25zz%254", "%zz%4"},
        {"a-b.c_d~e", "a-b.c_d~e", "a-b.c_d~e"},
        {std::string("nul\0byte", 8), "nul%00byte", std::string("nul\0byte", 8)},
    };
    for (const Case& c : cases) {
        search.clearRequests();
        AntiPhishingSolution().check(c.query, "bank.example");
        ASSERT_EQ(search.requests().size(), 1u) << c.sent;
        const std::string query = search.requests()[0].query;
        EXPECT_EQ(query.substr(query.find("&q=") + 3), c.sent);
        EXPECT_EQ(values(query, "q"), std::vector<std::string>{c.decoded}) << c.sent;
        EXPECT_EQ(values(query, "key"), std::vector<std::string>{SearchService::Environment::apiKey()}) << c.sent;
        EXPECT_EQ(values(query, "cx"), std::vector<std::string>{SearchService::Environment::cx()}) << c.sent;
    }
}

TEST(AntiPhishingSearchTest, BodyComesBackWholeOnlyForStatus200)
{
    SearchService search;
    SearchService::Environment env(search);
    const std::string body("{\"items\":[]}\0tail", 17);
    search.answer("zero", json(body));
    search.answer("gone", json("{\"items\":[]}", 404));

    LogCapture log;
    EXPECT_EQ(AntiPhishingSolution().googleSearch("zero"), body);
    EXPECT_EQ(AntiPhishingSolution().googleSearch("gone"), "");
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Not Found\n"});
}

// Every answer the service may give, through check: the result and the exact log lines.
TEST(AntiPhishingCheckTest, AnswersGiveTheirResultAndLogLines)
{
    SearchService search;
    SearchService::Environment env(search);
    const std::string host = "www.bank.example";
    struct Case {
        const char* name;
        HttpResponse answer;
        bool result;
        std::vector<std::string> log;
    } cases[] = {
        {"second link matches",
         json(R"({"items":[{"link":"https://other.example/a"},{"link":"https://www.bank.example/login?x=1"}]})"),
         false,
         {}},
        {"subdomain only", json(R"({"items":[{"link":"https://secure.www.bank.example/"}]})"), true, {}},
        {"parent domain only", json(R"({"items":[{"link":"https://bank.example/"}]})"), true, {}},
        {"element without link skipped",
         json(R"({"items":[{"title":"www.bank.example"},{"link":"http://www.bank.example:8080/"}]})"),
         false,
         {}},
        {"link that does not parse, then a match",
         json(R"({"items":[{"link":"www.bank.example"},{"link":"not a url"},{"link":"https://www.bank.example/"}]})"),
         false,
         {}},
        {"only links that do not parse or have no host",
         json(R"({"items":[{"link":"www.bank.example/"},{"link":"mailto:a@www.bank.example"},{"link":""}]})"),
         true,
         {}},
        {"empty result list", json(R"({"items":[]})"), true, {}},
        {"items as an object", json(R"({"items":{"link":"https://www.bank.example/"}})"), true, {}},
        {"elements that are not objects",
         json(R"({"items":["https://www.bank.example/",7,null,[{"link":"https://www.bank.example/"}]]})"),
         true,
         {}},
        {"links that are not strings",
         json(R"({"items":[{"link":7},{"link":["https://www.bank.example/"]},{"link":{"href":"x"}},{"link":null}]})"),
         true,
         {}},
        {"without items", json(R"({"queries":{}})"), true, {kParseFailed}},
        {"top level not an object", json(R"([{"link":"https://www.bank.example/"}])"), true, {kParseFailed}},
        {"empty body", json(""), true, {kSearchFailed}},
        {"not JSON", json("<html>busy</html>"), true, {kParseFailed}},
        {"JSON cut short", json(R"({"items":[{"link":"https://www.bank.example/")"), true, {kParseFailed}},
        {"1001 levels of nesting", json(nested(1001)), true, {kParseFailed}},
        {"status 500",
         json(R"({"items":[{"link":"https://www.bank.example/"}]})", 500),
         true,
         {"Internal Server Error\n", kSearchFailed}},
    };
    for (const Case& c : cases) {
        search.answer("q", c.answer);
        LogCapture log;
        EXPECT_EQ(AntiPhishingSolution().check("q", host), c.result) << c.name;
        EXPECT_EQ(log.texts(), c.log) << c.name;
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.module, 1) << c.name;
            EXPECT_EQ(line.level, 0) << c.name;
        }
    }
}

// A search that cannot complete confirms nothing, and no line names the request (it holds the key).
TEST(AntiPhishingCheckTest, TransportAndCertificateFailuresAreSkipped)
{
    SearchService search;
    SearchService wrongHost(tavtest::HttpServer::WrongHost);
    search.setDefaultAnswer(json(R"({"items":[{"link":"https://www.bank.example/"}]})"));
    wrongHost.setDefaultAnswer(json(R"({"items":[{"link":"https://www.bank.example/"}]})"));
    tavtest::TempDir dir;
    const auto& ca = tavtest::TestCa::get();
    struct Case {
        const char* name;
        std::string hostPort;
        std::string bundle;  // "" for the system's CA file
        std::vector<std::string> log;
    } cases[] = {
        {"unreachable port",
         "127.0.0.1:" + std::to_string(tavtest::closedPort()),
         ca.caCert,
         {"Cannot connect to destination\n", kSearchFailed}},
        {"certificate from another CA", search.hostPort(), ca.otherCaCert, {"SSL handshake failed\n", kSearchFailed}},
        {"certificate for another host", wrongHost.hostPort(), ca.caCert, {"SSL handshake failed\n", kSearchFailed}},
        {"system CA file does not know the test CA", search.hostPort(), "", {"SSL handshake failed\n", kSearchFailed}},
        {"bundle that cannot be read",
         search.hostPort(),
         dir.file("missing.pem"),
         {"SSL handshake failed\n", kSearchFailed}},
    };
    for (const Case& c : cases) {
        ScopedEnv hostEnv("TAV_SEARCH_HOST", c.hostPort);
        ScopedEnv bundleEnv("TAV_CA_BUNDLE", c.bundle);
        ScopedEnv keyEnv("TAV_API_KEY", SearchService::Environment::apiKey());
        LogCapture log;
        EXPECT_TRUE(AntiPhishingSolution().check("q", "www.bank.example")) << c.name;
        EXPECT_EQ(log.texts(), c.log) << c.name;
    }
    EXPECT_EQ(search.requests().size(), 0u);
    EXPECT_EQ(wrongHost.requests().size(), 0u);

    // The same service with its own CA in the bundle confirms the host.
    SearchService::Environment env(search);
    EXPECT_FALSE(AntiPhishingSolution().check("q", "www.bank.example"));
}

// A service that accepts and never answers (here inside the TLS handshake) fails the search once
// the limit has passed, as a transport error does: nothing is confirmed.
TEST(AntiPhishingCheckTest, StalledServiceIsSkippedAfterTheLimit)
{
    SearchService search;
    SearchService::Environment env(search);
    tavtest::StalledServer stalled;
    ScopedEnv hostEnv("TAV_SEARCH_HOST", stalled.hostPort());
    ScopedEnv limit("TAV_HTTP_TIMEOUT", "1");
    LogCapture log;
    bool result = false;
    EXPECT_TRUE(stalled.finishesWithin(std::chrono::seconds(8),
                                       [&] { result = AntiPhishingSolution().check("q", "www.bank.example"); }));
    EXPECT_TRUE(result);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Connection terminated unexpectedly\n", kSearchFailed}));
    EXPECT_EQ(stalled.acceptedCount(), 1u);
}

TEST(AntiPhishingCheckTest, UnparsableRequestIsNotSent)
{
    // A search host that libsoup cannot parse: nothing is sent, the malformed status is logged.
    ScopedEnv hostEnv("TAV_SEARCH_HOST", "127.0.0.1:port");
    LogCapture log;
    EXPECT_TRUE(AntiPhishingSolution().check("q", "www.bank.example"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Message Corrupt\n", kSearchFailed}));
}

TEST(AntiPhishingParseTest, ItemsOrNull)
{
    AntiPhishingSolution solution;
    struct Case {
        std::string text;
        Json::ValueType type;
    } cases[] = {
        {R"({"items":[{"link":"https://a.example/"}]})", Json::arrayValue},
        {R"({"items":{"link":"https://a.example/"}})", Json::objectValue},
        {R"({"items":null})", Json::nullValue},
        {R"({"kind":"customsearch#search"})", Json::nullValue},
        {R"(["items"])", Json::nullValue},
        {R"("items")", Json::nullValue},
        {"", Json::nullValue},
        {"{\"items\":[", Json::nullValue},
        {nested(1001), Json::nullValue},
        {std::string(100000, '['), Json::nullValue},
        {"{\"items\":" + std::string(5000, '{'), Json::nullValue},
    };
    for (const Case& c : cases) {
        Json::Value items;
        ASSERT_NO_THROW(items = solution.parseStringJson(c.text)) << c.text.substr(0, 60);
        EXPECT_EQ(items.type(), c.type) << c.text.substr(0, 60);
    }
    EXPECT_EQ(solution.parseStringJson(R"({"items":[{"link":"https://a.example/"}]})")[0]["link"].asString(),
              "https://a.example/");
}

// Host comparison is exact, on the host as libsoup parses it.
TEST(AntiPhishingMatchTest, LinkHostMustEqualTheHost)
{
    AntiPhishingSolution solution;
    struct Case {
        std::string items;
        std::string host;
        bool match;
    } cases[] = {
        {R"([{"link":"https://a.example/"},{"link":"https://b.example/x"}])", "b.example", true},
        {R"([{"link":"https://user:pw@b.example:444/x?y#z"}])", "b.example", true},
        {R"([{"link":"https://[::1]:8080/"}])", "::1", true},
        {R"([{"link":"https://b.example./"}])", "b.example", false},
        {R"([{"link":"https://b.example.evil/"}])", "b.example", false},
        {R"([{"link":"https://www.b.example/"}])", "b.example", false},
        {R"([{"link":"default"}])", "default", false},
        {R"([{"link":"file:///etc/passwd"}])", "", false},
        {R"([{"link":"https://b.example\u0000.evil/"}])", "b.example", false},
        {R"([])", "b.example", false},
        {R"({"link":"https://b.example/"})", "b.example", false},
        {R"("https://b.example/")", "b.example", false},
        {R"(null)", "b.example", false},
    };
    for (const Case& c : cases) {
        bool match = !c.match;
        ASSERT_NO_THROW(match = solution.matchHost(parse(c.items), c.host)) << c.items;
        EXPECT_EQ(match, c.match) << c.items;
    }
}

TEST(AntiPhishingCardTest, LuhnOverThirteenToNineteenDigits)
{
    AntiPhishingSolution solution;
    struct Case {
        std::string text;
        bool card;
    } cases[] = {
        {"4111111111111111", true},  // sum 30
        {"4111111111111112", false},  // sum 31
        {"4111 1111 1111 1111", false},  // groups: not digits only
        {"4111-1111-1111-1111", false},
        {"5555555555554444", true},
        {"378282246310005", true},  // 15 digits
        {"1234567890128", true},  // 13 digits
        {"1234567890123", false},
        {"1234567890123456785", true},  // 19 digits
        {"1234567890123456789", false},
        {"0000000000000091", true},  // 9 doubled is 18, less 9
        {"0000000000000019", false},  // the doubling falls on the second-to-last digit
        {"0000000000000", true},  // 13 zeros
        {"000000000000", false},  // 12 digits
        {"00000000000000000000", false},  // 20 digits
        {"79927398713", false},  // a valid checksum, but too short
        {"abcdefghijklm", false},  // 13 letters
        {"00000000 000000", false},  // a blank is not a zero digit
        {std::string("000000000000000\0", 16), false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(solution.isCardNumber(c.text), c.card) << c.text;
    }
}

namespace {

// Every JavaScript string made through these two functions, until released: calls from the
// library resolve to these definitions first, and they pass on to JavaScriptCore's own.
std::mutex liveStringsMutex;
std::set<JSStringRef> liveStrings;

template <typename F> F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::set<JSStringRef> liveStringsNow()
{
    std::lock_guard<std::mutex> lock(liveStringsMutex);
    return liveStrings;
}

void track(JSStringRef string)
{
    std::lock_guard<std::mutex> lock(liveStringsMutex);
    if (string)
        liveStrings.insert(string);
}

}  // namespace

extern "C" JSStringRef JSStringCreateWithUTF8CString(const char* text)
{
    static auto real = next<JSStringRef (*)(const char*)>("JSStringCreateWithUTF8CString");
    JSStringRef string = real(text);
    track(string);
    return string;
}

extern "C" JSStringRef JSValueToStringCopy(JSContextRef context, JSValueRef value, JSValueRef* exception)
{
    static auto real = next<JSStringRef (*)(JSContextRef, JSValueRef, JSValueRef*)>("JSValueToStringCopy");
    JSStringRef string = real(context, value, exception);
    track(string);
    return string;
}

extern "C" void JSStringRelease(JSStringRef string)
{
    static auto real = next<void (*)(JSStringRef)>("JSStringRelease");
    {
        std::lock_guard<std::mutex> lock(liveStringsMutex);
        liveStrings.erase(string);
    }
    real(string);
}

// A frame with a real JavaScript context and a node whose wrapper is the value of a script.
class InputElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::reset();
        context = JSGlobalContextCreate(nullptr);
        frame = reinterpret_cast<WKBundleFrameRef>(standin::create(standin::Type::BundleFrame));
        node = reinterpret_cast<WKBundleNodeHandleRef>(standin::create(standin::Type::BundleNodeHandle));
        standin::setContext(frame, "JavaScriptContext", context);
    }
    void TearDown() override
    {
        WKRelease(node);
        WKRelease(frame);
        JSGlobalContextRelease(context);
        standin::reset();
    }
    std::string read(const std::string& wrapper)
    {
        standin::setText(node, "JavaScriptWrapper", wrapper);
        return AntiPhishingSolution().getHTMLInputElement(frame, node);
    }

    JSGlobalContextRef context = nullptr;
    WKBundleFrameRef frame = nullptr;
    WKBundleNodeHandleRef node = nullptr;
};

TEST_F(InputElementTest, OuterHTMLOfTheWrapper)
{
    const std::set<JSStringRef> before = liveStringsNow();
    struct Case {
        std::string wrapper;  // script giving the node's wrapper
        std::string html;
    } cases[] = {
        {R"(({outerHTML: '<input type="password" name="pw">'}))", R"(<input type="password" name="pw">)"},
        {"({outerHTML: '<input value=\"caf\\u00e9 \\u20ac \\ud83d\\ude00\">'})",
         "<input value=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\">"},
        {"({outerHTML: ''})", ""},
        {"Object.create({get outerHTML() { return '<input>'; }})", "<input>"},
        {"42", ""},  // not an object
        {"'<input>'", ""},  // a string, but not an object
        {"null", ""},
        {"({outerHTML: 7})", ""},  // outerHTML not a string
        {"({outerHTML: new String('<input>')})", ""},  // a String object is not a string
        {"({})", ""},
        {"({get outerHTML() { throw new Error('no'); }})", ""},
    };
    for (const Case& c : cases) {
        const std::string html = read(c.wrapper);
        EXPECT_EQ(html, c.html) << c.wrapper;
        EXPECT_EQ(html.find('\0'), std::string::npos) << c.wrapper;
    }
    EXPECT_EQ(liveStringsNow(), before) << "a JavaScript string was not released";

    // The wrapper asked for is the node's in the frame's normal world.
    standin::clearJournal();
    read("({outerHTML: '<input>'})");
    const auto calls = standin::journal("WKBundleFrameGetJavaScriptWrapperForNodeForWorld");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "WKBundleFrameGetJavaScriptWrapperForNodeForWorld(" + standin::describe(frame) + ", " +
                            standin::describe(node) + ", " + standin::describe(WKBundleScriptWorldNormalWorld()) + ")");
}

TEST_F(InputElementTest, MissingPiecesGiveEmptyText)
{
    AntiPhishingSolution solution;
    standin::setText(node, "JavaScriptWrapper", "({outerHTML: '<input>'})");
    ASSERT_EQ(solution.getHTMLInputElement(frame, node), "<input>");

    EXPECT_EQ(solution.getHTMLInputElement(nullptr, node), "");
    EXPECT_EQ(solution.getHTMLInputElement(frame, nullptr), "");
    EXPECT_EQ(solution.getHTMLInputElement(nullptr, nullptr), "");

    standin::answerNull("WKBundleFrameGetJavaScriptWrapperForNodeForWorld");
    EXPECT_EQ(solution.getHTMLInputElement(frame, node), "");
    standin::answerNull("WKBundleFrameGetJavaScriptWrapperForNodeForWorld", false);

    standin::answerNull("WKBundleFrameGetJavaScriptContext");
    EXPECT_EQ(solution.getHTMLInputElement(frame, node), "");
}
