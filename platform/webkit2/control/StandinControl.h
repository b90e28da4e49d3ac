// Test control of the WebKit2 stand-in. Only tests, benchmarks, fuzz harnesses and the example host
// include this; the library sees the WebKit2 headers alone.
//
// The stand-in is a store and a journal: every object keeps named fields that its getters answer
// from (a Copy of a text field makes a new string or URL, a Get of an object field lends the stored
// object), every WebKit2 call is written to the journal with its arguments, and every reference is
// counted so a test can check that nothing leaks and nothing is freed early.
//
// Field names are the WebKit2 function names without the class name and without the Copy or Get
// verb: "URL" for WKURLRequestCopyURL, "HTTPStatusCode", "ExpectedContentLength", "IsAttachment",
// "Domain". A request's headers are the fields "Header:<name>" (string objects). Functions without
// an object (class functions) read and write the fields of the global store: pass NULL as the object.
#pragma once

#include <WebKit2/WKBase.h>

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The object types in the order of their type identifiers, which start at 1. Each is named "WK"
// followed by its entry; the enumeration and the name table are both made from this list.
#define STANDIN_TYPES(X) \
    X(String) \
    X(URL) \
    X(UInt64) \
    X(Array) \
    X(Error) \
    X(URLRequest) \
    X(URLResponse) \
    X(BundleBackForwardList) \
    X(BundleBackForwardListItem) \
    X(BundleDOMWindowExtension) \
    X(BundleFrame) \
    X(BundleHitTestResult) \
    X(BundleInspector) \
    X(BundleNavigationAction) \
    X(BundleNodeHandle) \
    X(BundlePageGroup) \
    X(BundlePage) \
    X(BundleRangeHandle) \
    X(BundleScriptWorld)

enum class Type : WKTypeID {
    Unknown_,  // not a type: identifier 0
#define STANDIN_TYPE_ENUMERATOR(name) name,
    STANDIN_TYPES(STANDIN_TYPE_ENUMERATOR)
#undef STANDIN_TYPE_ENUMERATOR
        Count_  // not a type
};

// "WKURLRequest" for Type::URLRequest.
const char* typeName(Type type);

// Factories: each result carries one reference for the caller (release it with WKRelease).
WKTypeRef create(Type type);
WKStringRef createString(const std::string& text);
WKURLRef createURL(const std::string& text);
WKUInt64Ref createUInt64(uint64_t value);
// The array retains each item (items may be NULL).
WKArrayRef createArray(const std::vector<WKTypeRef>& items);
WKURLRequestRef createRequest(const std::string& url);
WKURLResponseRef createResponse(const std::string& url);
WKErrorRef createError(const std::string& domain, int code);

// Fields. object NULL addresses the global store. setObject and setContext retain what they store
// and release it when replaced, cleared or when the owner is freed; setObject(NULL) clears.
void setText(WKTypeRef object, const std::string& field, const std::string& text);
void setInteger(WKTypeRef object, const std::string& field, long long value);
void setReal(WKTypeRef object, const std::string& field, double value);
void setBool(WKTypeRef object, const std::string& field, bool value);
void setObject(WKTypeRef object, const std::string& field, WKTypeRef value);
void setContext(WKTypeRef object, const std::string& field, JSGlobalContextRef context);
void clearField(WKTypeRef object, const std::string& field);
bool hasField(WKTypeRef object, const std::string& field);
std::string text(WKTypeRef object, const std::string& field);
long long integer(WKTypeRef object, const std::string& field);
double real(WKTypeRef object, const std::string& field);
// The text of a string or URL object.
std::string textOf(WKTypeRef stringOrURL);

// Ledger. refCount is 0 for an object that is not alive.
long refCount(WKTypeRef object);
std::size_t liveCount(Type type);
std::size_t liveCount();

// Journal: one entry per WebKit2 call, "Name(arg, ...)". Objects read "WKURLRequest#7", strings
// WKString"text", URLs WKURL"text", NULL NULL, numbers in decimal, booleans true or false.
std::vector<std::string> journal();
// The entries whose function name starts with prefix.
std::vector<std::string> journal(const std::string& prefix);
void clearJournal();
// Journaling on (the default) or off, for benchmarks.
void setJournaling(bool on);
std::string describe(WKTypeRef object);

// Makes the named Copy, Create or Get function answer NULL (it is still journaled).
void answerNull(const std::string& function, bool on = true);

// Clears the journal, the NULL answers and the global store; live objects stay.
void reset();

}  // namespace standin
