#include "libtav/webkit-related/notifications.h"

#include "libtav/webkit-related/WKConversions.h"

#include <stdexcept>

WKTypeRef createSerialization(const action_id_t& action)
{
    auto array = WebKit::WKRetainPtr<WKMutableArrayRef>::adopt(WKMutableArrayCreate());
    if (!array)
        throw std::runtime_error("createSerialization(): WKMutableArrayCreate() failed");
    WKArrayAppendItem(array.get(), static_cast<unsigned long long>(action.first_number));
    WKArrayAppendItem(array.get(), action.first_text);
    WKArrayAppendItem(array.get(), action.second_text);
    WKArrayAppendItem(array.get(), static_cast<unsigned long long>(action.second_number));
    return array.leak();
}

namespace {

[[noreturn]] void shapeError(const char* check)
{
    throw std::runtime_error(std::string("restoreFromSerialization(): ") + check);
}

// The item at index if it exists and is of the given type; otherwise the check fails.
WKTypeRef itemOfType(WKArrayRef array, size_t index, WKTypeID type, const char* check)
{
    WKTypeRef item = WKArrayGetItemAtIndex(array, index);
    if (!item || WKGetTypeID(item) != type)
        shapeError(check);
    return item;
}

}  // namespace

void restoreFromSerialization(action_id_t& action, WKTypeRef serialization)
{
    if (!serialization || WKGetTypeID(serialization) != WKArrayGetTypeID())
        shapeError("WKGetTypeID(serialization)==WKArrayGetTypeID()");
    WKArrayRef array = static_cast<WKArrayRef>(serialization);
    if (WKArrayGetSize(array) != 4)
        shapeError("WKArrayGetSize(array)==4");

    // Every check passes before the record is touched, so a bad value leaves it whole.
    WKTypeRef first =
        itemOfType(array, 0, WKUInt64GetTypeID(), "WKGetTypeID(WKArrayGetItemAtIndex(array, 0))==WKUInt64GetTypeID()");
    WKTypeRef firstText =
        itemOfType(array, 1, WKStringGetTypeID(), "WKGetTypeID(WKArrayGetItemAtIndex(array, 1))==WKStringGetTypeID()");
    WKTypeRef secondText =
        itemOfType(array, 2, WKStringGetTypeID(), "WKGetTypeID(WKArrayGetItemAtIndex(array, 2))==WKStringGetTypeID()");
    WKTypeRef second =
        itemOfType(array, 3, WKUInt64GetTypeID(), "WKGetTypeID(WKArrayGetItemAtIndex(array, 3))==WKUInt64GetTypeID()");

    action_id_t restored;
    restored.first_number = static_cast<uint32_t>(WKUInt64GetValue(static_cast<WKUInt64Ref>(first)));
    restored.first_text = toString(WebKit::WKRetainPtr<WKStringRef>(static_cast<WKStringRef>(firstText)));
    restored.second_text = toString(WebKit::WKRetainPtr<WKStringRef>(static_cast<WKStringRef>(secondText)));
    restored.second_number = static_cast<uint32_t>(WKUInt64GetValue(static_cast<WKUInt64Ref>(second)));
    action = std::move(restored);
}
