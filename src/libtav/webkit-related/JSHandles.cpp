#include "JSHandles.h"

#include <stdexcept>

namespace WebKit {

namespace {

// On 64-bit builds the engine passes these values as immediates, not as heap cells; on 32-bit
// builds its C interface wraps every value in a cell, so everything needs protecting there.
bool isImmediate(JSContextRef context, JSValueRef value)
{
    if (sizeof(void*) < 8)
        return false;
    switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull:
    case kJSTypeBoolean:
    case kJSTypeNumber:
        return true;
    default:
        return false;
    }
}

}  // namespace

JSValueKeepAlive* JSValueKeepAlive::create(JSContextRef context, bool contextIsGlobal, JSValueRef value)
{
    if (!context)
        throw std::invalid_argument("a JavaScript value handle needs the context of its value");
    if (isImmediate(context, value))
        return nullptr;
    JSGlobalContextRef global = contextIsGlobal
        ? const_cast<JSGlobalContextRef>(context) : JSContextGetGlobalContext(context);
    return new JSValueKeepAlive(global, value);
}

JSValueKeepAlive::JSValueKeepAlive(JSGlobalContextRef context, JSValueRef value) noexcept
    : m_context(JSGlobalContextRetain(context)), m_value(value), m_count(1)
{
    JSValueProtect(m_context, m_value);
}

void JSValueKeepAlive::destroy() noexcept
{
    JSValueUnprotect(m_context, m_value);
    JSGlobalContextRelease(m_context);
    delete this;
}

}  // namespace WebKit
