/*
 * Makes JavaScriptCore contexts for frames and script objects for nodes and ranges on demand, and
 * finds the owner of either again. contextFor and wrapperFor first look for an earlier result,
 * then make one and enter it in an address-to-owner map; frameFor and handleFor read those maps.
 * Each owner's extension remembers what was entered and removes it when the owner dies, and the
 * last frame with made contexts lets the shared context group go. The control functions at the end
 * build pages and frames and set document properties, in contexts already made as well as later
 * ones.
 */
#include "Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {
namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "WebKit2 stand-in: %s: %s\n", what, detail.c_str());
    std::abort();
}

// An address alone cannot identify an owner, since a new object may get the address of a dead one.
// If serial 7 was entered and serial 12 now lives there, isAlive can tell them apart.
struct Owner {
    Object* object;
    unsigned serial;
};

// Contexts made by frames, and wrapper objects made for nodes and ranges, to their owners.
std::unordered_map<const void*, Owner>& contextOwners()
{
    // Allocated and never freed, so the map still exists when frames or handles are destroyed
    // during process exit.
    static auto* map = new std::unordered_map<const void*, Owner>;
    return *map;
}
std::unordered_map<const void*, Owner>& wrapperOwners()
{
    static auto* map = new std::unordered_map<const void*, Owner>;
    return *map;
}
// Counts contexts that contextFor made, not those a test stored; at zero the group is released.
std::size_t madeContexts = 0;
// Held while frames hold contexts, so that the engine's heap goes when the last frame does.
JSContextGroupRef group = nullptr;

// Erases the entry only while it still names this owner. contextFor may have passed the same
// context to another frame since, and that entry must survive.
void forget(std::unordered_map<const void*, Owner>& map, const void* key, const Object* owner)
{
    auto it = map.find(key);
    if (it != map.end() && it->second.object == owner)
        map.erase(it);
}

// The caller releases the result. The text ends at its first zero byte.
JSStringRef jsString(const std::string& text)
{
    return JSStringCreateWithUTF8CString(text.c_str());
}

void setProperty(JSContextRef ctx, JSObjectRef object, const std::string& name, JSValueRef value,
                 JSPropertyAttributes attributes = kJSPropertyAttributeNone)
{
    JSStringRef n = jsString(name);
    JSObjectSetProperty(ctx, object, n, value, attributes, nullptr);
    JSStringRelease(n);
}

// The value of a script, NULL when it throws.
JSValueRef evaluate(JSContextRef ctx, const std::string& script)
{
    JSStringRef source = jsString(script);
    JSValueRef exception = nullptr;
    JSValueRef value = JSEvaluateScript(ctx, source, nullptr, nullptr, 1, &exception);
    JSStringRelease(source);
    return exception ? nullptr : value;
}

// Relies on contextFor having defined "document" as read-only and undeletable, so scripts cannot
// put something else in its place.
JSObjectRef documentOf(JSContextRef ctx)
{
    JSStringRef name = jsString("document");
    JSValueRef document = JSObjectGetProperty(ctx, JSContextGetGlobalObject(ctx), name, nullptr);
    JSStringRelease(name);
    return JSValueToObject(ctx, document, nullptr);
}

// What a frame keeps beside its fields: the document's properties and the contexts it made.
struct FrameState : Extension {
    explicit FrameState(Object* frame) : frame(frame) {}
    ~FrameState() override
    {
        // The contexts themselves are fields, released with the frame.
        for (JSGlobalContextRef context : answered)
            forget(contextOwners(), context, frame);
        // Subtracts the made contexts, not the answered ones: a frame that made two and was given
        // one by a test has three answered but takes off two.
        madeContexts -= contexts.size();
        if (madeContexts == 0 && group) {
            JSContextGroupRelease(group);
            group = nullptr;
        }
    }
    // Evaluates the expression anew for each context, so an object it creates belongs to that
    // context's own globals. An expression that throws ends the process.
    void applyDocument(JSContextRef ctx, const std::pair<std::string, std::string>& property) const
    {
        JSValueRef value = evaluate(ctx, property.second);
        if (!value)
            fail("setDocumentProperty", property.first + " = " + property.second + " throws");
        setProperty(ctx, documentOf(ctx), property.first, value);
    }

    Object* frame;
    std::vector<std::pair<std::string, std::string>> document;  // name, expression
    std::vector<std::pair<std::string, JSGlobalContextRef>> contexts;  // field, context made
    std::vector<JSGlobalContextRef> answered;  // every context it gave, made or stored by a test
};

// The wrappers of a node or range: one per world and context, each protected and its context
// retained until the node or range dies.
struct HandleState : Extension {
    struct Wrapper {
        unsigned world;
        long long generation;  // of the world's wrappers (WKBundleScriptWorldClearWrappers)
        JSGlobalContextRef context;
        JSValueRef value;
        bool scripted;
        std::string script;
    };
    explicit HandleState(Object* handle) : handle(handle) {}
    ~HandleState() override
    {
        for (Wrapper& w : wrappers)
            drop(w);
    }
    // The order matters: unprotecting needs a live context, so the context's reference goes last.
    void drop(Wrapper& w)
    {
        forget(wrapperOwners(), w.value, handle);
        JSValueUnprotect(w.context, w.value);
        JSGlobalContextRelease(w.context);
    }

    Object* handle;
    std::vector<Wrapper> wrappers;
};

// Creates the state on first use. An object has one extension slot, so asking for a different kind
// of state than it holds ends the process.
template <typename State> State& stateOf(Object* o)
{
    if (!o->extension)
        o->extension.reset(new State(o));
    auto* s = dynamic_cast<State*>(o->extension.get());
    if (!s)
        fail("extension", typeName(o->type));
    return *s;
}

// A world with serial 5 gives "JavaScriptContextForWorld:5"; NULL and the normal world share the
// plain name.
std::string contextField(Object* world)
{
    if (!world || world == linked(findField(nullptr, "NormalWorld")))  // no need to make it here
        return "JavaScriptContext";
    return "JavaScriptContextForWorld:" + std::to_string(world->serial);
}

// A missing field reads as an empty string, not as undefined. Integers become doubles, exact up to
// 2^53.
JSValueRef fieldValue(JSContextRef ctx, Object* o, const char* name)
{
    const Field* f = findField(o, name);
    if (!f || f->kind == Field::Text) {
        JSStringRef s = jsString(f ? f->text : "");
        JSValueRef v = JSValueMakeString(ctx, s);
        JSStringRelease(s);
        return v;
    }
    if (f->kind == Field::Bool)
        return JSValueMakeBoolean(ctx, f->integer != 0);
    if (f->kind == Field::Real)
        return JSValueMakeNumber(ctx, f->real);
    return JSValueMakeNumber(ctx, double(f->integer));
}

// Without a script the object is a snapshot: later changes to the fields do not show in it.
JSValueRef makeWrapper(JSContextRef ctx, Object* handle, const Field* script)
{
    if (script)
        return evaluate(ctx, script->text);
    static const char* const nodeProperties[] = {"outerHTML", "tagName", "type", "value", "name", nullptr};
    static const char* const rangeProperties[] = {"text", nullptr};
    JSObjectRef object = JSObjectMake(ctx, nullptr, nullptr);
    for (const char* const* p = handle->type == Type::BundleRangeHandle ? rangeProperties : nodeProperties; *p; ++p)
        setProperty(ctx, object, *p, fieldValue(ctx, handle, *p));
    return object;
}

}  // namespace

Object* normalWorld()
{
    const Field* stored = findField(nullptr, "NormalWorld");
    if (Object* world = linked(stored))
        return world;
    Field world;
    world.kind = Field::ObjectRef;
    world.object = make(Type::BundleScriptWorld);
    storeField(nullptr, "NormalWorld", world);  // the store keeps its own reference
    // Drops the reference from make; the store's own keeps the world alive for the borrowed
    // result.
    release(world.object);
    return world.object;
}

JSContextGroupRef contextGroup()
{
    if (!group)
        group = JSContextGroupCreate();
    return group;
}

JSGlobalContextRef contextFor(Object* frame, Object* world)
{
    const std::string field = contextField(world);
    const Field* stored = findField(frame, field);
    if (stored && stored->kind == Field::Context && stored->context) {
        // A context that a test stored leads back to the frame too, once the frame gave it.
        auto known = contextOwners().find(stored->context);
        if (known == contextOwners().end() || known->second.object != frame) {
            contextOwners()[stored->context] = Owner{frame, frame->serial};
            stateOf<FrameState>(frame).answered.push_back(stored->context);
        }
        return stored->context;
    }

    JSGlobalContextRef ctx = JSGlobalContextCreateInGroup(contextGroup(), nullptr);
    JSObjectRef document = JSObjectMake(ctx, nullptr, nullptr);
    JSStringRef empty = jsString("");
    // Defaults are set before the stored properties, so an entry for "title" or "forms" overrides
    // them.
    setProperty(ctx, document, "title", JSValueMakeString(ctx, empty));
    JSStringRelease(empty);
    setProperty(ctx, document, "forms", JSObjectMakeArray(ctx, 0, nullptr, nullptr));
    setProperty(ctx, JSContextGetGlobalObject(ctx), "document", document,
                kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete);
    FrameState& state = stateOf<FrameState>(frame);
    for (const auto& property : state.document)
        state.applyDocument(ctx, property);

    Field f;
    f.kind = Field::Context;
    f.context = ctx;
    storeField(frame, field, f);  // the frame's own reference
    // The field now holds the context, so the creation reference can go; releasing earlier would
    // destroy it.
    JSGlobalContextRelease(ctx);
    state.contexts.emplace_back(field, ctx);
    state.answered.push_back(ctx);
    contextOwners()[ctx] = Owner{frame, frame->serial};
    ++madeContexts;
    return ctx;
}

// Reuses a wrapper only if world, context, generation and script all agree, which keeps script
// object identity stable between calls.
JSValueRef wrapperFor(Object* frame, Object* handle, Object* world)
{
    JSGlobalContextRef ctx = contextFor(frame, world);
    const unsigned worldSerial = world ? world->serial : 0;
    const Field* script = findField(handle, "JavaScriptWrapper");
    if (script && script->kind != Field::Text)
        script = nullptr;
    HandleState& state = stateOf<HandleState>(handle);
    HandleState::Wrapper* slot = nullptr;
    for (HandleState::Wrapper& w : state.wrappers)
        if (w.world == worldSerial && w.context == ctx)
            slot = &w;
    const Field* cleared = world ? findField(world, "WrapperGeneration") : nullptr;
    const long long generation = cleared ? cleared->integer : 0;
    // The scripted flag separates an empty script from no script at all, as both save an empty
    // text.
    if (slot && slot->generation == generation && slot->scripted == bool(script) &&
        (!script || slot->script == script->text))
        return slot->value;

    JSValueRef value = makeWrapper(ctx, handle, script);
    if (slot) {
        // The old wrapper goes even if the new script threw. The last entry then fills the gap:
        // dropping the first of three leaves the third and second.
        state.drop(*slot);
        *slot = state.wrappers.back();
        state.wrappers.pop_back();
    }
    if (!value)
        return nullptr;
    JSValueProtect(ctx, value);
    state.wrappers.push_back({worldSerial, generation, JSGlobalContextRetain(ctx), value, bool(script),
                              script ? script->text : std::string()});
    // Primitive results get no owner, since a lookup starts from an object.
    if (JSValueIsObject(ctx, value))
        wrapperOwners()[value] = Owner{handle, handle->serial};
    return value;
}

Object* frameFor(JSContextRef context)
{
    if (!context)
        return nullptr;
    // Owners are entered by global context, so a context received inside a callback is first
    // mapped to its global one.
    JSGlobalContextRef global = JSContextGetGlobalContext(context);
    auto it = contextOwners().find(global);
    if (it == contextOwners().end() || !isAlive(it->second.object, it->second.serial))
        return nullptr;
    for (const auto& entry : it->second.object->fields)
        if (entry.second.kind == Field::Context && entry.second.context == global)
            return it->second.object;
    return nullptr;  // the frame no longer holds that context
}

Object* handleFor(JSObjectRef object, Type type)
{
    auto it = wrapperOwners().find(object);
    if (it == wrapperOwners().end() || !isAlive(it->second.object, it->second.serial))
        return nullptr;
    return it->second.object->type == type ? it->second.object : nullptr;
}

// ---- control ----

WKBundlePageRef createPage()
{
    Object* page = make(Type::BundlePage);
    Object* frame = make(Type::BundleFrame);
    setBool(frame, "IsMainFrame", true);
    // The page owns the frame and the frame only links back, which avoids a reference cycle.
    storeField(frame, "Page", link(page));
    const std::pair<const char*, Type> parts[] = {{"MainFrame", Type::BundleFrame},
                                                  {"PageGroup", Type::BundlePageGroup},
                                                  {"BackForwardList", Type::BundleBackForwardList},
                                                  {"Inspector", Type::BundleInspector}};
    for (const auto& part : parts) {
        Object* o = part.second == Type::BundleFrame ? frame : make(part.second);
        setObject(page, part.first, o);
        release(o);
    }
    return as<WKBundlePageRef>(page);
}

// The returned child is borrowed: its one reference belongs to the parent's array.
WKBundleFrameRef appendChildFrame(WKBundleFrameRef parentRef)
{
    Object* parent = checked(parentRef, Type::BundleFrame, "standin::appendChildFrame");
    Object* child = make(Type::BundleFrame);
    storeField(child, "ParentFrame", link(parent));
    storeField(child, "Page", link(linked(findField(parent, "Page"))));
    Object* children = linked(findField(parent, "ChildFrames"));
    if (!children) {
        children = make(Type::Array);
        setObject(parent, "ChildFrames", children);
        release(children);
    }
    children->items.push_back(child);  // the array takes the child's first reference
    return as<WKBundleFrameRef>(child);
}

// A null object addresses the global store. The target is not kept alive.
void setLink(WKTypeRef object, const std::string& field, WKTypeRef target)
{
    storeField(checkedOrNull(object, Type::Count_, "standin::setLink"), field,
               link(checkedOrNull(target, Type::Count_, "standin::setLink")));
}

void setDocumentProperty(WKBundleFrameRef frameRef, const std::string& name, const std::string& expression)
{
    Object* frame = checked(frameRef, Type::BundleFrame, "standin::setDocumentProperty");
    FrameState& state = stateOf<FrameState>(frame);
    state.document.emplace_back(name, expression);
    for (const auto& made : state.contexts) {
        const Field* f = findField(frame, made.first);
        // The field held the frame's only reference, so a made context that was replaced there may
        // be gone; comparing addresses avoids using it.
        if (f && f->kind == Field::Context && f->context == made.second)
            state.applyDocument(made.second, state.document.back());
    }
}

std::size_t frameContextCount()
{
    return madeContexts;
}

// The result is copied into a std::string before the local buffer disappears.
std::string describeContext(JSContextRef context)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "JSGlobalContext@%p", static_cast<const void*>(context));
    return context ? buffer : "NULL";
}

std::string describeValue(JSValueRef value)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "JSValue@%p", static_cast<const void*>(value));
    return value ? buffer : "NULL";
}

}  // namespace standin
