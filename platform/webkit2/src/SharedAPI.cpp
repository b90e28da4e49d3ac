// The shared WebKit2 objects: the calls every object answers, strings, URLs, numbers, arrays,
// errors, requests and responses. One row per function over the shapes of Shapes.h; only the
// functions that build or derive objects are written out.
#include "Shapes.h"

#include <WebKit2/WKShared.h>

#include <algorithm>
#include <cstring>

using namespace standin;

extern "C" {

WKTypeRef WKRetain(WKTypeRef object)
{
    Call c(__func__);
    c.object(object);
    retain(checked(object, Type::Count_, __func__));
    return object;
}

void WKRelease(WKTypeRef object)
{
    {
        Call c(__func__);
        c.object(object);
    }
    release(checked(object, Type::Count_, __func__));
}

WKTypeID WKGetTypeID(WKTypeRef object)
{
    Call c(__func__);
    c.object(object);
    return static_cast<WKTypeID>(checked(object, Type::Count_, __func__)->type);
}

// ---- strings ----

WKTypeID WKStringGetTypeID(void)
{
    return typeIdentifier(__func__, Type::String);
}

WKStringRef WKStringCreateWithUTF8CString(const char* text)
{
    Call c(__func__);
    c.text(text);
    if (c.answersNull())
        return nullptr;
    return createString(text ? text : "");
}

size_t WKStringGetMaximumUTF8CStringSize(WKStringRef string)
{
    Call c(__func__);
    c.object(string);
    // Generous on purpose, as an upper bound may be: callers must cut at what was written.
    return checked(string, Type::String, __func__)->text.size() * 3 + 4;
}

size_t WKStringGetUTF8CString(WKStringRef string, char* buffer, size_t bufferSize)
{
    Call c(__func__);
    c.object(string).unsignedNumber(bufferSize);
    const std::string& text = checked(string, Type::String, __func__)->text;
    if (bufferSize == 0)
        return 0;
    size_t n = std::min(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n + 1;
}

// ---- URLs ----

WKTypeID WKURLGetTypeID(void)
{
    return typeIdentifier(__func__, Type::URL);
}

WKURLRef WKURLCreateWithUTF8CString(const char* text)
{
    Call c(__func__);
    c.text(text);
    if (c.answersNull())
        return nullptr;
    return createURL(text ? text : "");
}

WKStringRef WKURLCopyString(WKURLRef url)
{
    Call c(__func__);
    c.object(url);
    Object* o = checked(url, Type::URL, __func__);
    if (c.answersNull())
        return nullptr;
    return createString(o->text);
}

// ---- numbers ----

WKTypeID WKUInt64GetTypeID(void)
{
    return typeIdentifier(__func__, Type::UInt64);
}

WKUInt64Ref WKUInt64Create(uint64_t value)
{
    Call c(__func__);
    c.unsignedNumber(value);
    if (c.answersNull())
        return nullptr;
    return createUInt64(value);
}

uint64_t WKUInt64GetValue(WKUInt64Ref number)
{
    Call c(__func__);
    c.object(number);
    return checked(number, Type::UInt64, __func__)->number;
}

// ---- arrays ----

WKTypeID WKArrayGetTypeID(void)
{
    return typeIdentifier(__func__, Type::Array);
}

WKTypeRef WKArrayGetItemAtIndex(WKArrayRef array, size_t index)
{
    Call c(__func__);
    c.object(array).unsignedNumber(index);
    Object* o = checked(array, Type::Array, __func__);
    if (c.answersNull() || index >= o->items.size())
        return nullptr;
    return o->items[index];
}

size_t WKArrayGetSize(WKArrayRef array)
{
    Call c(__func__);
    c.object(array);
    return checked(array, Type::Array, __func__)->items.size();
}

WKMutableArrayRef WKMutableArrayCreate(void)
{
    Call c(__func__);
    if (c.answersNull())
        return nullptr;
    Object* o = make(Type::Array);
    o->isMutable = true;
    return as<WKMutableArrayRef>(o);
}

void WKArrayAppendItem(WKMutableArrayRef array, WKTypeRef item)
{
    Call c(__func__);
    c.object(array).object(item);
    Object* o = checked(array, Type::Array, __func__);
    if (!o->isMutable)
        checked(nullptr, Type::Array, "WKArrayAppendItem on an immutable array");
    Object* i = checkedOrNull(item, Type::Count_, __func__);
    if (i)
        retain(i);
    o->items.push_back(i);
}

// ---- errors ----

WKTypeID WKErrorGetTypeID(void)
{
    return typeIdentifier(__func__, Type::Error);
}
WKStringRef WKErrorCopyWKErrorDomain(void)
{
    return copyText<WKStringRef>(__func__, nullptr, "WKErrorDomain");
}
WKStringRef WKErrorCopyDomain(WKErrorRef e)
{
    return copyText<WKStringRef>(__func__, e, "Domain");
}
int WKErrorGetErrorCode(WKErrorRef e)
{
    return getValue<int>(__func__, e, "ErrorCode");
}
WKURLRef WKErrorCopyFailingURL(WKErrorRef e)
{
    return copyText<WKURLRef>(__func__, e, "FailingURL");
}
WKStringRef WKErrorCopyLocalizedDescription(WKErrorRef e)
{
    return copyText<WKStringRef>(__func__, e, "LocalizedDescription");
}

// ---- requests ----

WKTypeID WKURLRequestGetTypeID(void)
{
    return typeIdentifier(__func__, Type::URLRequest);
}
WKURLRef WKURLRequestCopyURL(WKURLRequestRef r)
{
    return copyText<WKURLRef>(__func__, r, "URL");
}
WKURLRef WKURLRequestCopyFirstPartyForCookies(WKURLRequestRef r)
{
    return copyText<WKURLRef>(__func__, r, "FirstPartyForCookies");
}
WKStringRef WKURLRequestCopyHTTPMethod(WKURLRequestRef r)
{
    return copyText<WKStringRef>(__func__, r, "HTTPMethod");
}
void WKURLRequestSetDefaultTimeoutInterval(double seconds)
{
    setValue(__func__, nullptr, "DefaultTimeoutInterval", seconds);
}

WKURLRequestRef WKURLRequestCreateWithWKURL(WKURLRef url)
{
    Call c(__func__);
    c.object(url);
    Object* u = checked(url, Type::URL, __func__);
    if (c.answersNull())
        return nullptr;
    return createRequest(u->text);
}

WKURLRequestRef WKURLRequestCopyAndChangeURL(WKURLRequestRef request, WKURLRef url)
{
    Call c(__func__);
    c.object(request).object(url);
    Object* r = checked(request, Type::URLRequest, __func__);
    Object* u = checked(url, Type::URL, __func__);
    if (c.answersNull())
        return nullptr;
    Object* copy = clone(r);
    setText(copy, "URL", u->text);
    return as<WKURLRequestRef>(copy);
}

WKURLRequestRef WKURLRequestCopyAndSetHeader(WKURLRequestRef request, WKStringRef name, WKStringRef value)
{
    Call c(__func__);
    c.object(request).object(name).object(value);
    Object* r = checked(request, Type::URLRequest, __func__);
    Object* n = checked(name, Type::String, __func__);
    Object* v = checked(value, Type::String, __func__);
    if (c.answersNull())
        return nullptr;
    Object* copy = clone(r);
    // The new request keeps a string of its own, so the caller's value may go.
    WKStringRef own = createString(v->text);
    setObject(copy, "Header:" + n->text, own);
    release(as<Object*>(own));
    return as<WKURLRequestRef>(copy);
}

WKStringRef WKURLRequestGetHeader(WKURLRequestRef request, WKStringRef name)
{
    Object* n = checked(name, Type::String, __func__);
    return getObject<WKStringRef>(__func__, request, ("Header:" + n->text).c_str(), name);
}

// ---- responses ----

WKTypeID WKURLResponseGetTypeID(void)
{
    return typeIdentifier(__func__, Type::URLResponse);
}
WKURLRef WKURLResponseCopyURL(WKURLResponseRef r)
{
    return copyText<WKURLRef>(__func__, r, "URL");
}
WKStringRef WKURLResponseCopyMIMEType(WKURLResponseRef r)
{
    return copyText<WKStringRef>(__func__, r, "MIMEType");
}
int WKURLResponseHTTPStatusCode(WKURLResponseRef r)
{
    return getValue<int>(__func__, r, "HTTPStatusCode");
}
WKStringRef WKURLResponseCopySuggestedFilename(WKURLResponseRef r)
{
    return copyText<WKStringRef>(__func__, r, "SuggestedFilename");
}
bool WKURLResponseIsAttachment(WKURLResponseRef r)
{
    return getValue<bool>(__func__, r, "IsAttachment");
}
int64_t WKURLResponseGetExpectedContentLength(WKURLResponseRef r)
{
    return getValue<int64_t>(__func__, r, "ExpectedContentLength");
}

}  // extern "C"
