#include "libtav/webkit-related/RetainPtr.h"

#include "StandinControl.h"

#include <gtest/gtest.h>

using WebKit::WKRetainPtr;

namespace {

class Handles : public ::testing::Test {
protected:
    void SetUp() override { standin::reset(); }
    void TearDown() override
    {
        EXPECT_EQ(standin::liveCount(), 0u);
        standin::reset();
    }
};

TEST_F(Handles, RetainAdoptCopyMoveAndReleaseKeepOneReferencePerHandle)
{
    WKURLRef url = standin::createURL("http://a/");  // our reference
    {
        WKRetainPtr<WKURLRef> retained(url);
        EXPECT_EQ(standin::refCount(url), 2);
        WKRetainPtr<WKURLRef> copy = retained;
        EXPECT_EQ(standin::refCount(url), 3);
        WKRetainPtr<WKURLRef> moved = std::move(copy);
        EXPECT_EQ(standin::refCount(url), 3);
        EXPECT_FALSE(copy);
        WKRetainPtr<WKURLRef> assigned;
        assigned = retained;
        EXPECT_EQ(standin::refCount(url), 4);
        assigned = WKRetainPtr<WKURLRef>();
        EXPECT_EQ(standin::refCount(url), 3);
        EXPECT_EQ(moved.get(), url);
    }
    EXPECT_EQ(standin::refCount(url), 1);
    {
        auto adopted = WKRetainPtr<WKURLRef>::adopt(url);  // takes over our reference
        EXPECT_EQ(standin::refCount(url), 1);
    }
    EXPECT_EQ(standin::refCount(url), 0) << "the adopting handle dropped the last reference";

    standin::clearJournal();
    {
        WKRetainPtr<WKStringRef> none(nullptr), copy = none;
        auto adoptedNone = WKRetainPtr<WKStringRef>::adopt(nullptr);
    }
    EXPECT_EQ(standin::journal(), std::vector<std::string>{}) << "a NULL handle called WebKit2";
}

// JavaScriptCore objects are no WebKit2 objects: their handles never reach WKRetain or WKRelease.
TEST_F(Handles, JavaScriptCoreHandlesNeverCallWebKitCounting)
{
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    JSValueRef number = JSValueMakeNumber(context, 3);
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    JSStringRef name = JSStringCreateWithUTF8CString("p");
    JSObjectSetProperty(context, object, name, number, kJSPropertyAttributeNone, nullptr);
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);

    standin::clearJournal();
    {
        WKRetainPtr<JSValueRef> v(WebKit::JSValueHandleContext{context}, number);
        WKRetainPtr<JSObjectRef> o(WebKit::JSValueHandleContext{context}, object);
        WKRetainPtr<JSStringRef> s(name);
        WKRetainPtr<JSPropertyNameArrayRef> n(names);
        auto copies = std::make_tuple(v, o, s, n);
        EXPECT_EQ(std::get<0>(copies).context().context, context);
        EXPECT_EQ(std::get<1>(copies).get(), object);
        JSRetainPtr<JSStringRef> counted(name);
        JSRetainPtr<JSGlobalContextRef> ctx(context);
        auto ctxCopy = ctx;
    }
    EXPECT_EQ(standin::journal(), std::vector<std::string>{});
    // The JavaScriptCore references taken above were all given back: the objects still work.
    EXPECT_EQ(JSPropertyNameArrayGetCount(names), 1u);
    EXPECT_EQ(JSStringGetLength(name), 1u);

    JSPropertyNameArrayRelease(names);
    JSStringRelease(name);
    JSGlobalContextRelease(context);
}

}  // namespace
