// Injected-bundle frames, node handles and script worlds: what reading a node's script object
// needs. A frame's "JavaScriptContext" is a context field; a node handle's "JavaScriptWrapper" is
// a text field holding a script, evaluated in the frame's context each time the wrapper is asked
// for (so a test builds the wrapper it needs with real JavaScriptCore). The normal world is one
// object of the global store, made on first use.
#include "Shapes.h"

#include <WebKit2/WKBundleFrame.h>
#include <WebKit2/WKBundleScriptWorld.h>

using namespace standin;

extern "C" {

JSGlobalContextRef WKBundleFrameGetJavaScriptContext(WKBundleFrameRef frame)
{
    return getContext(__func__, frame, "JavaScriptContext");
}

JSValueRef WKBundleFrameGetJavaScriptWrapperForNodeForWorld(WKBundleFrameRef frame, WKBundleNodeHandleRef nodeHandle,
                                                            WKBundleScriptWorldRef world)
{
    Call c(__func__);
    noteAll(c, frame, nodeHandle, world);
    Object* f = checked(frame, Type::BundleFrame, __func__);
    Object* node = checked(nodeHandle, Type::BundleNodeHandle, __func__);
    checked(world, Type::BundleScriptWorld, __func__);
    const Field* context = findField(f, "JavaScriptContext");
    const Field* script = findField(node, "JavaScriptWrapper");
    if (c.answersNull() || !context || context->kind != Field::Context || !script || script->kind != Field::Text)
        return nullptr;
    JSStringRef source = JSStringCreateWithUTF8CString(script->text.c_str());
    JSValueRef value = JSEvaluateScript(context->context, source, nullptr, nullptr, 1, nullptr);
    JSStringRelease(source);
    return value;
}

WKBundleScriptWorldRef WKBundleScriptWorldNormalWorld(void)
{
    Call c(__func__);
    if (c.answersNull())
        return nullptr;
    const Field* stored = findField(nullptr, "NormalWorld");
    if (!stored || stored->kind != Field::ObjectRef || !stored->object) {
        Field world;
        world.kind = Field::ObjectRef;
        world.object = make(Type::BundleScriptWorld);
        storeField(nullptr, "NormalWorld", world);  // the store keeps its own reference
        release(world.object);
        stored = findField(nullptr, "NormalWorld");
    }
    return as<WKBundleScriptWorldRef>(stored->object);
}

}  // extern "C"
