// The script side of the injected-bundle objects: frames' contexts per world, the wrappers of
// nodes and ranges, and the maps from contexts and wrappers back to frames, nodes and ranges.
// The WebKit2 functions in BundleAPI.cpp are rows over Shapes.h and these.
#pragma once

#include "Shapes.h"

#include "StandinBundle.h"

namespace standin {

// Script contexts and values in the journal (found for the shapes' arguments by argument lookup).
inline void note(Call& c, JSContextRef v)
{
    if (journaling())
        c.literal(describeContext(v));
}
inline void note(Call& c, JSGlobalContextRef v)
{
    if (journaling())
        c.literal(describeContext(v));
}
inline void note(Call& c, JSValueRef v)
{
    if (journaling())
        c.literal(describeValue(v));
}
inline void note(Call& c, JSObjectRef v)
{
    if (journaling())
        c.literal(describeValue(v));
}

// The process-wide normal world, made on first use; owned by the global store.
Object* normalWorld();
// The frame's context for world, made on first use.
JSGlobalContextRef contextFor(Object* frame, Object* world);
// The script object of a node or range in world, in the frame's context for world; NULL when its
// wrapper script throws.
JSValueRef wrapperFor(Object* frame, Object* handle, Object* world);
// The live frame that holds context in one of its context fields; NULL for any other.
Object* frameFor(JSContextRef context);
// The live node or range of the given type whose wrapper object is; NULL for any other.
Object* handleFor(JSObjectRef object, Type type);

}  // namespace standin
