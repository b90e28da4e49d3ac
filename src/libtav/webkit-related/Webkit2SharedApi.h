// Script bindings of the WebKit2 objects that are not particular to the injected bundle: arrays,
// load errors, URL requests and URL responses.
#pragma once

#include "webkit-related/WKAdapters.h"

#include <lua.hpp>

// Adds the classes WKArray, WKError, WKURLRequest and WKURLResponse to the global table of L.
void registerWebkit2SharedApi(lua_State* L);

namespace WrappedForLuabind {

TAV_WK_ADAPTER(WKArrayGetItemAtIndex)
TAV_WK_ADAPTER(WKArrayGetSize)
TAV_WK_ADAPTER(WKArrayGetTypeID)

TAV_WK_ADAPTER(WKErrorCopyDomain)
TAV_WK_ADAPTER(WKErrorGetErrorCode)
TAV_WK_ADAPTER(WKErrorCopyFailingURL)
TAV_WK_ADAPTER(WKErrorCopyLocalizedDescription)
TAV_WK_ADAPTER(WKErrorGetTypeID)
TAV_WK_ADAPTER(WKErrorCopyWKErrorDomain)

TAV_WK_ADAPTER(WKURLRequestCopyURL)
TAV_WK_ADAPTER(WKURLRequestCopyFirstPartyForCookies)
TAV_WK_ADAPTER(WKURLRequestCopyHTTPMethod)
TAV_WK_ADAPTER(WKURLRequestCopyAndChangeURL)
TAV_WK_ADAPTER(WKURLRequestCopyAndSetHeader)
TAV_WK_ADAPTER(WKURLRequestGetHeader)
TAV_WK_ADAPTER(WKURLRequestGetTypeID)
TAV_WK_ADAPTER(WKURLRequestCreateWithWKURL)
TAV_WK_ADAPTER(WKURLRequestSetDefaultTimeoutInterval)

TAV_WK_ADAPTER(WKURLResponseCopyURL)
TAV_WK_ADAPTER(WKURLResponseCopyMIMEType)
TAV_WK_ADAPTER(WKURLResponseHTTPStatusCode)
TAV_WK_ADAPTER(WKURLResponseCopySuggestedFilename)
TAV_WK_ADAPTER(WKURLResponseIsAttachment)
TAV_WK_ADAPTER(WKURLResponseGetTypeID)

// WebKit2's signed 64-bit length as a non-negative 32-bit number. An unknown length (-1) reads
// 4294967295, and so does a length of 4 GiB or more: a rule that limits download sizes must not
// see a huge download as a small one.
unsigned int WKURLResponseGetExpectedContentLength(WebKit::WKRetainPtr<WKURLResponseRef> response);

}  // namespace WrappedForLuabind
