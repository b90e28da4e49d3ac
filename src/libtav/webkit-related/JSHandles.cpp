// The workings of the handles over JavaScript values and objects (declared in RetainPtr.h) and of
// their converters (declared in WKConversions.h): the keep-alives the handles share and the
// script-object cache of each state.
#include "libtav/webkit-related/WKConversions.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace WebKit {

// One value protected once and its global context retained once, shared by reference count by
// every handle of the value in the process.
class JSValueKeepAlive {
public:
    // The keep-alive of `value` with one more share: the one already held if any, else a new one;
    // nullptr for a value that the collector never frees. Throws std::invalid_argument for a
    // value without a context.
    static JSValueKeepAlive* acquire(JSContextRef context, bool contextIsGlobal, JSValueRef value);

    JSValueRef value() const noexcept { return m_value; }
    // Only for a holder of a share, so the count is never 0 here.
    void ref() noexcept { m_count.fetch_add(1, std::memory_order_relaxed); }
    void deref() noexcept
    {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroy();
    }

private:
    JSValueKeepAlive(JSGlobalContextRef context, JSValueRef value) noexcept;
    void destroy() noexcept;

    JSGlobalContextRef m_context;
    JSValueRef m_value;
    std::atomic<unsigned> m_count;
};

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

// Every live keep-alive by value. A protected value cannot be collected, so its address names it
// alone for as long as its keep-alive lives.
std::mutex keepAlivesMutex;
std::unordered_map<JSValueRef, JSValueKeepAlive*>& keepAlives()
{
    static auto* map = new std::unordered_map<JSValueRef, JSValueKeepAlive*>;
    return *map;
}

// Registry keys of the script-object caches.
const char cacheKeys[2] = {0, 0};

}  // namespace

JSValueKeepAlive* JSValueKeepAlive::acquire(JSContextRef context, bool contextIsGlobal, JSValueRef value)
{
    if (!context)
        throw std::invalid_argument("a JavaScript value handle needs the context of its value");
    if (isImmediate(context, value))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(keepAlivesMutex);
        auto found = keepAlives().find(value);
        if (found != keepAlives().end()) {
            // A keep-alive whose last share is going cannot be revived: it unprotects once.
            std::atomic<unsigned>& count = found->second->m_count;
            for (unsigned n = count.load(std::memory_order_relaxed); n != 0;)
                if (count.compare_exchange_weak(n, n + 1, std::memory_order_relaxed))
                    return found->second;
        }
    }
    JSGlobalContextRef global =
        contextIsGlobal ? const_cast<JSGlobalContextRef>(context) : JSContextGetGlobalContext(context);
    auto* keepAlive = new JSValueKeepAlive(global, value);
    std::lock_guard<std::mutex> lock(keepAlivesMutex);
    keepAlives()[value] = keepAlive;
    return keepAlive;
}

JSValueKeepAlive::JSValueKeepAlive(JSGlobalContextRef context, JSValueRef value) noexcept
    : m_context(JSGlobalContextRetain(context)), m_value(value), m_count(1)
{
    JSValueProtect(m_context, m_value);
}

void JSValueKeepAlive::destroy() noexcept
{
    {
        std::lock_guard<std::mutex> lock(keepAlivesMutex);
        auto found = keepAlives().find(m_value);
        if (found != keepAlives().end() && found->second == this)
            keepAlives().erase(found);
    }
    JSValueUnprotect(m_context, m_value);
    JSGlobalContextRelease(m_context);
    delete this;
}

void JSValueHandleContext::keepAlive(JSValueRef value) const
{
    if (m_keepAlive && m_keepAlive->value() == value)
        return;
    JSValueKeepAlive* fresh = JSValueKeepAlive::acquire(context, m_global, value);
    if (m_keepAlive)
        m_keepAlive->deref();
    m_keepAlive = fresh;
}

void JSValueHandleContext::share(JSValueKeepAlive* keepAlive) noexcept
{
    keepAlive->ref();
}

void JSValueHandleContext::unshare(JSValueKeepAlive* keepAlive) noexcept
{
    keepAlive->deref();
}

namespace {

// A state pushes one script object per value and class: pushing a value that already has a live
// script object pushes that object again. Kind 0 is the cache of values, 1 that of objects.
// pushCachedJSValueObject pushes the live script object of `value` and returns true, or pushes
// nothing and returns false; rememberJSValueObject records the object on top of the stack.
bool pushCachedJSValueObject(lua_State* L, int kind, JSValueRef value)
{
    lua_pushlightuserdata(L, const_cast<char*>(&cacheKeys[kind]));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlightuserdata(L, const_cast<OpaqueJSValue*>(value));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void rememberJSValueObject(lua_State* L, int kind, JSValueRef value)
{
    lua_pushlightuserdata(L, const_cast<char*>(&cacheKeys[kind]));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        // Weak values: the cache never keeps an object alive.
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<char*>(&cacheKeys[kind]));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<OpaqueJSValue*>(value));
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

}  // namespace WebKit

namespace luabind {
namespace tav_detail {

template <typename Handle, int Kind> void JSValueHandleConverter<Handle, Kind>::apply(lua_State* L, Handle x)
{
    if (!x) {
        lua_pushnil(L);
        return;
    }
    JSValueRef value = x.get();
    if (WebKit::pushCachedJSValueObject(L, Kind, value))
        return;
    detail::make_instance(L, std::unique_ptr<Handle>(new Handle(std::move(x))));
    WebKit::rememberJSValueObject(L, Kind, value);
}

template struct JSValueHandleConverter<WebKit::WKRetainPtr<JSValueRef>, 0>;
template struct JSValueHandleConverter<WebKit::WKRetainPtr<JSObjectRef>, 1>;

}  // namespace tav_detail
}  // namespace luabind
