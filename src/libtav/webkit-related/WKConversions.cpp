#include "libtav/webkit-related/WKConversions.h"

std::string toString(WebKit::WKRetainPtr<WKStringRef> s)
{
    if (!s)
        return std::string();
    size_t size = WKStringGetMaximumUTF8CStringSize(s.get());
    std::string buffer(size, '\0');
    size_t written = WKStringGetUTF8CString(s.get(), &buffer[0], size);
    // The size is an upper bound: keep what was written, without its terminating zero.
    buffer.resize(written > 0 ? written - 1 : 0);
    return buffer;
}

std::string toString(WKURLRef url)
{
    return toString(WebKit::WKRetainPtr<WKStringRef>::adopt(WKURLCopyString(url)));
}

WKStringRef WKStringCreateFromUTF8CPPString(std::string const& s)
{
    return WKStringCreateWithUTF8CString(s.c_str());
}

WKURLRef WKURLCreateFromUTF8CPPString(std::string const& s)
{
    return WKURLCreateWithUTF8CString(s.c_str());
}

void WKArrayAppendAndAdoptItem(WKMutableArrayRef array, WKTypeRef item)
{
    // The handle drops the caller's reference however the append ends.
    WebKit::WKRetainPtr<WKTypeRef> adopted = WebKit::WKRetainPtr<WKTypeRef>::adopt(item);
    WKArrayAppendItem(array, item);
}

void WKArrayAppendItem(WKMutableArrayRef array, std::string const& s)
{
    WKArrayAppendAndAdoptItem(array, WKStringCreateFromUTF8CPPString(s));
}

void WKArrayAppendItem(WKMutableArrayRef array, unsigned long long const& v)
{
    WKArrayAppendAndAdoptItem(array, WKUInt64Create(v));
}
