#include "WebKitScript.h"

#include <gtest/gtest.h>

using standin::Type;
using WebKit::WKRetainPtr;
using wktest::boundCalls;
using wktest::WebKitScript;

namespace {

// A request, a response, an error and an array with known fields, pushed into a script as the
// globals req, resp, err and arr. The fixture owns one reference to each.
class SharedApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::reset();
        ASSERT_EQ(standin::liveCount(), 0u);
        req = standin::createRequest("http://example.com/a");
        standin::setText(req, "FirstPartyForCookies", "http://example.com/");
        standin::setText(req, "HTTPMethod", "GET");
        WKStringRef accept = standin::createString("text/html");
        standin::setObject(req, "Header:Accept", accept);
        WKRelease(accept);

        resp = standin::createResponse("http://example.com/f.zip");
        standin::setText(resp, "MIMEType", "application/zip");
        standin::setInteger(resp, "HTTPStatusCode", 200);
        standin::setText(resp, "SuggestedFilename", "f.zip");
        standin::setBool(resp, "IsAttachment", true);
        standin::setInteger(resp, "ExpectedContentLength", 1234);

        err = standin::createError("WebKitNetworkError", -999);
        standin::setText(err, "FailingURL", "http://bad.example/");
        standin::setText(err, "LocalizedDescription", "Cancelled");
        standin::setText(nullptr, "WKErrorDomain", "WebKitErrorDomain");

        WKStringRef item = standin::createString("x");
        WKUInt64Ref number = standin::createUInt64(7);
        arr = standin::createArray({item, number});
        WKRelease(item);
        WKRelease(number);

        script.reset(new WebKitScript);
        script->set("req", WKRetainPtr<WKURLRequestRef>(req));
        script->set("resp", WKRetainPtr<WKURLResponseRef>(resp));
        script->set("err", WKRetainPtr<WKErrorRef>(err));
        script->set("arr", WKRetainPtr<WKArrayRef>(arr));
        standin::clearJournal();
    }

    void TearDown() override
    {
        script.reset();
        for (WKTypeRef o : {WKTypeRef(req), WKTypeRef(resp), WKTypeRef(err), WKTypeRef(arr)})
            WKRelease(o);
        EXPECT_EQ(standin::liveCount(), 0u) << "an object outlived its last owner";
        standin::reset();
    }

    long count(WKTypeRef o) { return standin::refCount(o); }

    WKURLRequestRef req;
    WKURLResponseRef resp;
    WKErrorRef err;
    WKArrayRef arr;
    std::unique_ptr<WebKitScript> script;
};

struct Row {
    const char* expression;
    const char* function;  // the WebKit2 function it must call
    const char* arguments;  // its arguments after the receiver, as the journal writes them
    const char* receiver;  // "req", "resp", "err", "arr", or "" for a class function
    const char* result;  // as WebKitScript::describe gives it
    bool nullable;  // a Copy, Create or Get with a pointer result
};

const Row rows[] = {
    {"arr:getItemAtIndex(1)", "WKArrayGetItemAtIndex", "1", "arr", "error: Trying to use unregistered class", true},
    {"arr:getSize()", "WKArrayGetSize", "", "arr", "number 2", false},
    {"WKArray.getTypeID()", "WKArrayGetTypeID", "", "", "number 4", false},
    {"err:copyDomain()", "WKErrorCopyDomain", "", "err", "string WebKitNetworkError", true},
    {"err:getErrorCode()", "WKErrorGetErrorCode", "", "err", "number -999", false},
    {"err:copyFailingURL()", "WKErrorCopyFailingURL", "", "err", "string http://bad.example/", true},
    {"err:copyLocalizedDescription()", "WKErrorCopyLocalizedDescription", "", "err", "string Cancelled", true},
    {"WKError.getTypeID()", "WKErrorGetTypeID", "", "", "number 5", false},
    {"WKError.copyWKErrorDomain()", "WKErrorCopyWKErrorDomain", "", "", "string WebKitErrorDomain", true},
    {"req:copyURL()", "WKURLRequestCopyURL", "", "req", "string http://example.com/a", true},
    {"req:copyFirstPartyForCookies()", "WKURLRequestCopyFirstPartyForCookies", "", "req", "string http://example.com/",
     true},
    {"req:copyHTTPMethod()", "WKURLRequestCopyHTTPMethod", "", "req", "string GET", true},
    {"req:copyAndChangeURL('http://other.example/')", "WKURLRequestCopyAndChangeURL", "WKURL\"http://other.example/\"",
     "req", "object", true},
    {"req:copyAndSetHeader('X-A', 'v')", "WKURLRequestCopyAndSetHeader", "WKString\"X-A\", WKString\"v\"", "req",
     "object", true},
    {"req:getHeader('Accept')", "WKURLRequestGetHeader", "WKString\"Accept\"", "req", "string text/html", true},
    {"WKURLRequest.getTypeID()", "WKURLRequestGetTypeID", "", "", "number 6", false},
    {"WKURLRequest.createWithWKURL('http://new.example/')", "WKURLRequestCreateWithWKURL",
     "WKURL\"http://new.example/\"", "", "object", true},
    {"WKURLRequest.setDefaultTimeoutInterval(2.5)", "WKURLRequestSetDefaultTimeoutInterval", "2.5", "", "nothing",
     false},
    {"resp:copyURL()", "WKURLResponseCopyURL", "", "resp", "string http://example.com/f.zip", true},
    {"resp:copyMIMEType()", "WKURLResponseCopyMIMEType", "", "resp", "string application/zip", true},
    {"resp:httpStatusCode()", "WKURLResponseHTTPStatusCode", "", "resp", "number 200", false},
    {"resp:copySuggestedFilename()", "WKURLResponseCopySuggestedFilename", "", "resp", "string f.zip", true},
    {"resp:isAttachment()", "WKURLResponseIsAttachment", "", "resp", "boolean true", false},
    {"resp:getExpectedContentLength()", "WKURLResponseGetExpectedContentLength", "", "resp", "number 1234", false},
    {"WKURLResponse.getTypeID()", "WKURLResponseGetTypeID", "", "", "number 7", false},
};

TEST_F(SharedApi, EachFunctionCallsItsWebKitFunctionAndKeepsTheLedger)
{
    ASSERT_EQ(sizeof rows / sizeof *rows, 25u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        WKTypeRef receiver = nullptr;
        std::string name = row.receiver;
        if (name == "req")
            receiver = req;
        if (name == "resp")
            receiver = resp;
        if (name == "err")
            receiver = err;
        if (name == "arr")
            receiver = arr;
        const long before = receiver ? count(receiver) : 0;
        const std::size_t liveBefore = standin::liveCount();
        WKTypeRef item = WKArrayGetItemAtIndex(arr, 1);
        const long itemBefore = count(item);
        standin::clearJournal();

        EXPECT_EQ(script->describe(row.expression), row.result);

        std::string args = receiver ? standin::describe(receiver) : "";
        if (*row.arguments)
            args += (args.empty() ? "" : ", ") + std::string(row.arguments);
        EXPECT_EQ(boundCalls(), std::vector<std::string>{std::string(row.function) + "(" + args + ")"});
        if (receiver) {
            EXPECT_EQ(count(receiver), before) << "the call kept or dropped a reference of its object";
        }
        EXPECT_EQ(count(item), itemBefore);

        if (std::string(row.result) == "object") {
            auto* held = luabind::object_cast<WKRetainPtr<WKURLRequestRef>*>(script->get("__result"));
            ASSERT_TRUE(held && held->get());
            EXPECT_EQ(count(held->get()), 1) << "a script object holds exactly one reference";
            EXPECT_GT(standin::liveCount(), liveBefore);
        } else {
            EXPECT_EQ(standin::liveCount(), liveBefore) << "a plain result left an object behind";
        }
        script->run("__result = nil");
        script->collect();
        EXPECT_EQ(standin::liveCount(), liveBefore);
    }
}

TEST_F(SharedApi, NullResultsAreNil)
{
    for (const Row& row : rows) {
        if (!row.nullable)
            continue;
        SCOPED_TRACE(row.expression);
        standin::answerNull(row.function);
        EXPECT_EQ(script->describe(row.expression), "nil");
        standin::answerNull(row.function, false);
    }
    // A header the request does not carry.
    EXPECT_EQ(script->describe("req:getHeader('X-None')"), "nil");
    // An index past the end of the array.
    EXPECT_EQ(script->describe("arr:getItemAtIndex(2)"), "nil");
}

TEST_F(SharedApi, ObjectResultsAreReleasedWhenCollectedOrWhenTheStateCloses)
{
    script->run("a = req:copyAndSetHeader('X-A', '1'); b = a:copyAndChangeURL('http://b.example/')");
    EXPECT_EQ(standin::liveCount(Type::URLRequest), 3u);
    script->run("a = nil");
    script->collect();
    EXPECT_EQ(standin::liveCount(Type::URLRequest), 2u);
    script->close();
    EXPECT_EQ(standin::liveCount(Type::URLRequest), 1u);
    EXPECT_EQ(count(req), 1);
}

TEST_F(SharedApi, DerivedRequestsLeaveTheOriginalAsItWas)
{
    script->run(R"(
        changed = req:copyAndChangeURL('http://changed.example/')
        headed = req:copyAndSetHeader('Accept', 'image/png')
        urls = { req:copyURL(), changed:copyURL(), headed:copyURL() }
        accepts = { req:getHeader('Accept'), changed:getHeader('Accept'), headed:getHeader('Accept') }
    )");
    EXPECT_EQ(standin::text(req, "URL"), "http://example.com/a");
    EXPECT_EQ(standin::textOf(
                  WKURLRequestGetHeader(req, WKRetainPtr<WKStringRef>::adopt(standin::createString("Accept")).get())),
              "text/html");
    script->run(R"(assert(urls[1] == 'http://example.com/a' and urls[2] == 'http://changed.example/'
                         and urls[3] == 'http://example.com/a', table.concat(urls, ' ')))");
    script->run(R"(assert(accepts[1] == 'text/html' and accepts[2] == 'text/html'
                         and accepts[3] == 'image/png', table.concat(accepts, ' ')))");
}

TEST_F(SharedApi, StringsCrossByteForByteUpToAZeroByte)
{
    // A zero byte ends the WebKit2 text: it is made from a C string.
    standin::clearJournal();
    script->run("cut = req:copyAndChangeURL('http://a.example/\\0.evil.example/')");
    EXPECT_EQ(boundCalls()[0],
              "WKURLRequestCopyAndChangeURL(" + standin::describe(req) + ", WKURL\"http://a.example/\")");
    EXPECT_EQ(script->describe("cut:copyURL()"), "string http://a.example/");
    EXPECT_EQ(script->describe("req:getHeader('Accept\\0X')"), "string text/html");

    // Empty and multi-byte texts come back whole, not padded to WebKit2's size bound.
    script->run(R"(
        local texts = { '', 'caf\195\169 \230\151\165\230\156\172 \240\159\152\128', string.rep('\226\130\172', 100) }
        for _, t in ipairs(texts) do
            local r = req:copyAndSetHeader('X-T', t)
            assert(r:getHeader('X-T') == t, 'header ' .. #t)
            assert(WKURLRequest.createWithWKURL(t):copyURL() == t, 'url ' .. #t)
        end
    )");
}

TEST_F(SharedApi, ExpectedContentLengthNeverReadsSmallForAnUnknownOrHugeLength)
{
    const struct {
        long long length;
        const char* reads;
    } cases[] = {
        {0, "number 0"},
        {4294967295LL, "number 4294967295"},
        {-1, "number 4294967295"},
        {4294967296LL, "number 4294967295"},
        {4294967296LL + 100, "number 4294967295"},
        {-2, "number 4294967295"},
    };
    for (const auto& c : cases) {
        standin::setInteger(resp, "ExpectedContentLength", c.length);
        EXPECT_EQ(script->describe("resp:getExpectedContentLength()"), c.reads) << c.length;
    }
}

TEST_F(SharedApi, ArgumentsThatMatchNoOverloadCallNothingAndReachTheHostAsRunTimeErrors)
{
    const struct {
        const char* call;
        const char* name;
    } cases[] = {
        {"req:copyAndChangeURL(42)", "copyAndChangeURL"},  // a number for a URL string
        {"req:getHeader(nil)", "getHeader"},  // nil for a string
        {"req.copyURL(nil)", "copyURL"},  // nil for an object
        {"req.copyURL(resp)", "copyURL"},  // an object of another class
        {"resp.httpStatusCode(req)", "httpStatusCode"},
        {"req:copyAndSetHeader('X-A')", "copyAndSetHeader"},  // too few
        {"req:copyURL(1)", "copyURL"},  // too many
        {"WKURLRequest.setDefaultTimeoutInterval('5')", "setDefaultTimeoutInterval"},  // a numeric string
        {"arr:getItemAtIndex('0')", "getItemAtIndex"},
        {"resp:isAttachment(true)", "isAttachment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        standin::clearJournal();
        try {
            script->run(c.call);
            ADD_FAILURE() << "no error";
        } catch (const LuaError& e) {
            EXPECT_EQ(e.code, 2);
            EXPECT_NE(std::string(e.what()).find("No matching overload found"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
        EXPECT_EQ(standin::journal(), std::vector<std::string>{}) << "a WebKit2 function was called";
    }
    EXPECT_EQ(count(req), 2);  // the fixture's and the script object's
    EXPECT_EQ(count(resp), 2);
}

TEST_F(SharedApi, ClassesAreNoConstructorsAndFollowTheNamingRule)
{
    for (const char* cls : {"WKArray", "WKError", "WKURLRequest", "WKURLResponse"}) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(script->describe(std::string(cls) + "()").rfind("error: ", 0), 0u);
    }
    EXPECT_EQ(script->describe("resp.hTTPStatusCode"), "nil");
    EXPECT_EQ(script->describe("resp.HTTPStatusCode"), "nil");
    EXPECT_EQ(script->describe("WKURLRequest.getTypeID() ~= WKURLResponse.getTypeID()"), "boolean true");
    // Class functions are not methods; methods are reachable from the class table too, where
    // they still need their object.
    EXPECT_EQ(script->describe("req.getTypeID"), "nil");
    EXPECT_EQ(script->describe("WKURLRequest.copyHTTPMethod(req)"), "string GET");
    EXPECT_EQ(script->describe("WKURLRequest.copyURL()").rfind("error: No matching overload", 0), 0u);
    EXPECT_EQ(script->describe("WKURLResponse.httpStatusCode(req)").rfind("error: No matching overload", 0), 0u);
    EXPECT_EQ(standin::real(nullptr, "DefaultTimeoutInterval"), 0.0);
    script->run("WKURLRequest.setDefaultTimeoutInterval(30)");
    EXPECT_EQ(standin::real(nullptr, "DefaultTimeoutInterval"), 30.0);
}

TEST_F(SharedApi, UnregisteredItemResultRunsTheCallAndDropsItsReference)
{
    WKTypeRef item = WKArrayGetItemAtIndex(arr, 0);
    const long before = count(item);
    standin::clearJournal();
    EXPECT_EQ(script->describe("arr:getItemAtIndex(0)"), "error: Trying to use unregistered class");
    EXPECT_EQ(standin::journal("WKRetain(WKString"), std::vector<std::string>{"WKRetain(WKString\"x\")"});
    EXPECT_EQ(standin::journal("WKRelease(WKString"), std::vector<std::string>{"WKRelease(WKString\"x\")"});
    EXPECT_EQ(count(item), before);
}

TEST_F(SharedApi, HandlesPushedByTheHostAreObjectsOfTheRegisteredClasses)
{
    // req was pushed from this executable; the classes were registered by the library.
    EXPECT_EQ(script->describe("req:copyHTTPMethod()"), "string GET");
    EXPECT_EQ(script->describe("resp.copyURL(req)").rfind("error: No matching overload", 0), 0u);
    // A NULL handle pushed by the host is nil, never an object holding NULL.
    script->set("none", WKRetainPtr<WKURLRequestRef>());
    EXPECT_EQ(script->describe("none"), "nil");
    // A script object read back by the host is the same WebKit2 object.
    auto back = luabind::object_cast<WKRetainPtr<WKURLRequestRef>>(script->get("req"));
    EXPECT_EQ(back.get(), req);
    EXPECT_EQ(count(req), 3);  // the fixture, the script object, back
}

}  // namespace

unsigned long long lastThreshold = 0;
// A WebKit2-shaped function with a 64-bit unsigned parameter, for an adapter of the usual shape.
void TestSetThreshold(unsigned long long threshold)
{
    lastThreshold = threshold;
}

namespace {

TAV_WK_ADAPTER(TestSetThreshold)

unsigned long long doubled(unsigned long long v)
{
    return v * 2;
}

std::string byReference(const unsigned long long& v)
{
    return std::to_string(v);
}

std::string sizeValue(size_t v)
{
    return std::to_string(v);
}

// WebKit2 functions with 64-bit unsigned parameters or results (render-tree sizes, paint counters)
// stay callable: the binding runtime carries every arithmetic type as a Lua number.
TEST(BindingConventions, SixtyFourBitUnsignedNumbersCrossAsLuaNumbers)
{
    WebKitScript script;
    luabind::module(script.L())[luabind::def("doubled", &doubled)];
    EXPECT_EQ(script.describe("doubled(2147483648)"), "number 4294967296");
    EXPECT_EQ(script.describe("doubled(2^51) == 2^52"), "boolean true");
    EXPECT_EQ(script.describe("doubled('1')").rfind("error: No matching overload", 0), 0u);
}

// A number that no 64-bit unsigned value has (negative, NaN, 2^64 or more) is no match: the
// conversion from double would be undefined, and the script chose the number.
TEST(BindingConventions, SixtyFourBitUnsignedParametersRefuseNumbersOutsideTheirRange)
{
    WebKitScript script;
    luabind::module(script.L())[luabind::def("setThreshold", TestSetThreshold),
                                luabind::def("byReference", &byReference), luabind::def("sizeValue", &sizeValue)];
    const struct {
        const char* number;
        const char* value;
    } cases[] = {
        {"0", "0"},
        {"7.9", "7"},
        {"2^53", "9007199254740992"},
        {"2^64 - 2048", "18446744073709549568"},  // the largest double below 2^64
        {"-1", nullptr},
        {"-0.5", nullptr},
        {"-(2^63)", nullptr},
        {"2^64", nullptr},
        {"1/0", nullptr},
        {"-1/0", nullptr},
        {"0/0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        lastThreshold = 12345;
        const std::string calls[] = {"setThreshold", "byReference", "sizeValue"};
        for (const std::string& f : calls) {
            const std::string result = script.describe(f + "(" + c.number + ")");
            if (!c.value)
                EXPECT_EQ(result.rfind("error: No matching overload", 0), 0u) << f << ": " << result;
            else
                EXPECT_EQ(result, f == "setThreshold" ? std::string("nothing") : std::string("string ") + c.value) << f;
        }
        EXPECT_EQ(lastThreshold, c.value ? std::stoull(c.value) : 12345u) << "what setThreshold received";
    }
}

}  // namespace
