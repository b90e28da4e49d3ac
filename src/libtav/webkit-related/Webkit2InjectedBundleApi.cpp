#include "webkit-related/Webkit2InjectedBundleApi.h"

#include <luabind/detail/class_rep.hpp>

#include <cctype>
#include <stdexcept>
#include <string>

namespace WrappedForLuabind {
namespace {

template <typename Handle>
WebKit::WKRetainPtr<JSValueRef> wrapperInWorld(JSValueRef (*get)(WKBundleFrameRef, Handle, WKBundleScriptWorldRef),
                                               WKBundleFrameRef frame, Handle handle, WKBundleScriptWorldRef world)
{
    JSValueRef value = get(frame, handle, world);
    if (!value)
        return WebKit::WKRetainPtr<JSValueRef>();
    JSGlobalContextRef context = ::WKBundleFrameGetJavaScriptContextForWorld(frame, world);
    if (!context)
        throw std::runtime_error("the frame has no JavaScript context for the wrapper's world");
    return WebKit::WKRetainPtr<JSValueRef>(WebKit::JSValueHandleContext(context), value);
}

}  // namespace

WebKit::WKRetainPtr<JSValueRef> WKBundleFrameGetJavaScriptWrapperForNodeForWorld(
    WebKit::WKRetainPtr<WKBundleFrameRef> frame, WebKit::WKRetainPtr<WKBundleNodeHandleRef> node,
    WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForNodeForWorld, frame.get(), node.get(), world.get());
}

WebKit::WKRetainPtr<JSValueRef> WKBundleFrameGetJavaScriptWrapperForRangeForWorld(
    WebKit::WKRetainPtr<WKBundleFrameRef> frame, WebKit::WKRetainPtr<WKBundleRangeHandleRef> range,
    WebKit::WKRetainPtr<WKBundleScriptWorldRef> world)
{
    return wrapperInWorld(::WKBundleFrameGetJavaScriptWrapperForRangeForWorld, frame.get(), range.get(), world.get());
}

}  // namespace WrappedForLuabind

namespace {

std::string lowerFirst(const char* name)
{
    std::string s(name);
    s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

#define TAV_COUNT(Class, Name) +1
#define TAV_COUNT_CLASS(Class, TABLE) TABLE(TAV_COUNT, TAV_COUNT, TAV_COUNT)
static_assert(0 TAV_WK_BUNDLE_CLASSES(TAV_COUNT_CLASS) == 130, "one row per injected-bundle function");
#undef TAV_COUNT_CLASS
#undef TAV_COUNT

// Makes the methods of a registered class reachable from its class table too, where the runtime
// looks up only class functions. So Class.method(object, ...) works, and a method called there
// without its object (WKBundlePage.getMainFrame()) fails as every call with the wrong arguments
// does, with the no-matching-overload error, instead of a lookup error.
template <typename Handle>
void shareMethodsWithClassTable(lua_State* L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
    const auto& classes = *static_cast<luabind::detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    luabind::detail::class_rep* crep = classes.get(luabind::detail::registered_class<Handle>::id);
    if (!crep)
        return;
    crep->get_default_table(L);  // class functions
    crep->get_table(L);          // methods
    lua_pushnil(L);
    while (lua_next(L, -2)) {  // [functions, methods, name, method]
        lua_pushvalue(L, -2);
        lua_rawget(L, -5);
        const bool taken = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!taken && lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -5);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
}

}  // namespace

// The binding runtime keeps the names it is given: each script name is made once and kept.
#define TAV_SCRIPT_NAME(Name) [] { static const std::string n = lowerFirst(#Name); return n.c_str(); }()
#define TAV_METHOD(Class, Name) .def(TAV_SCRIPT_NAME(Name), W::Class##Name)
#define TAV_CLASS_FUNCTION(Class, Name) , def(TAV_SCRIPT_NAME(Name), W::Class##Name)
#define TAV_NONE(Class, Name)
#define TAV_REGISTER_CLASS(Class, TABLE)                                                 \
    , class_<WKRetainPtr<Class##Ref>>(#Class) TABLE(TAV_METHOD, TAV_NONE, TAV_METHOD) \
          .scope[luabind::scope() TABLE(TAV_NONE, TAV_CLASS_FUNCTION, TAV_NONE)]

void registerWebkit2InjectedBundleApi(lua_State* L)
{
    using luabind::class_;
    using luabind::def;
    using WebKit::WKRetainPtr;
    namespace W = WrappedForLuabind;

    luabind::module(L)[luabind::scope() TAV_WK_BUNDLE_CLASSES(TAV_REGISTER_CLASS)];
#define TAV_SHARE_METHODS(Class, TABLE) shareMethodsWithClassTable<WKRetainPtr<Class##Ref>>(L);
    TAV_WK_BUNDLE_CLASSES(TAV_SHARE_METHODS)
#undef TAV_SHARE_METHODS
}
