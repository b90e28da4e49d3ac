/* WebKit2 C API: the reference types and the calls every object answers.
 *
 * Each reference type is a pointer to its own opaque struct, so the compiler keeps a frame from
 * being passed where a page is expected. WKTypeRef is any object. Every object is reference
 * counted: a Create or Copy result carries one reference for the caller, a Get result is borrowed
 * from its owner. */
#ifndef WKBase_h
#define WKBase_h

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t WKTypeID;
typedef const void* WKTypeRef;

typedef const struct OpaqueWKString* WKStringRef;
typedef const struct OpaqueWKURL* WKURLRef;
typedef const struct OpaqueWKUInt64* WKUInt64Ref;
typedef const struct OpaqueWKArray* WKArrayRef;
typedef struct OpaqueWKMutableArray* WKMutableArrayRef;
typedef const struct OpaqueWKError* WKErrorRef;
typedef const struct OpaqueWKURLRequest* WKURLRequestRef;
typedef const struct OpaqueWKURLResponse* WKURLResponseRef;

typedef const struct OpaqueWKBundleBackForwardList* WKBundleBackForwardListRef;
typedef const struct OpaqueWKBundleBackForwardListItem* WKBundleBackForwardListItemRef;
typedef const struct OpaqueWKBundleDOMWindowExtension* WKBundleDOMWindowExtensionRef;
typedef const struct OpaqueWKBundleFrame* WKBundleFrameRef;
typedef const struct OpaqueWKBundleHitTestResult* WKBundleHitTestResultRef;
typedef const struct OpaqueWKBundleInspector* WKBundleInspectorRef;
typedef const struct OpaqueWKBundleNavigationAction* WKBundleNavigationActionRef;
typedef const struct OpaqueWKBundleNodeHandle* WKBundleNodeHandleRef;
typedef const struct OpaqueWKBundlePageGroup* WKBundlePageGroupRef;
typedef const struct OpaqueWKBundlePage* WKBundlePageRef;
typedef const struct OpaqueWKBundleRangeHandle* WKBundleRangeHandleRef;
typedef const struct OpaqueWKBundleScriptWorld* WKBundleScriptWorldRef;

/* Adds one reference; returns the object. */
WKTypeRef WKRetain(WKTypeRef object);
/* Drops one reference; the object is freed, with what it owns, when none is left. */
void WKRelease(WKTypeRef object);
/* The type identifier of any object; compare with the XGetTypeID() of each type. */
WKTypeID WKGetTypeID(WKTypeRef object);

#ifdef __cplusplus
}
#endif

#endif
