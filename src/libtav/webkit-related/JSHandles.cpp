#include "JSHandles.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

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
    JSGlobalContextRef global = contextIsGlobal
        ? const_cast<JSGlobalContextRef>(context) : JSContextGetGlobalContext(context);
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

}  // namespace WebKit
