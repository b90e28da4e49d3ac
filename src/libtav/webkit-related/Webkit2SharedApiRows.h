// The row lists of Webkit2SharedApi and the adapters they declare: internal to the library (the
// adapter macros are not installed); the bindings, their tests and benchmarks include it.
//
// Script bindings of the WebKit2 objects that are not particular to the injected bundle: arrays,
// load errors, URL requests and URL responses.
//
// registerWebkit2SharedApi adds four classes to the global table of a state, one per table below.
// Each row is one adapter in WrappedForLuabind named after the WebKit2 function it calls
// (WrappedForLuabind::WKURLRequestCopyURL) and one script function, named after the function
// without its class, first letter lower-cased (copyURL of WKURLRequest), but httpStatusCode for
// WKURLResponseHTTPStatusCode: M rows are methods (obj:name()), C rows class functions
// (Class.name()), WM rows methods whose adapter is written out below (the row lists are described
// in WKAdapters.h).
#pragma once

#include "libtav/webkit-related/Webkit2SharedApi.h"

#include "libtav/webkit-related/WKAdapters.h"

#define TAV_WK_ARRAY(M, C, WM, WC) \
    M(WKArray, GetItemAtIndex) \
    M(WKArray, GetSize) \
    C(WKArray, GetTypeID)

#define TAV_WK_ERROR(M, C, WM, WC) \
    M(WKError, CopyDomain) \
    M(WKError, GetErrorCode) \
    M(WKError, CopyFailingURL) \
    M(WKError, CopyLocalizedDescription) \
    C(WKError, GetTypeID) \
    C(WKError, CopyWKErrorDomain)

#define TAV_WK_URL_REQUEST(M, C, WM, WC) \
    M(WKURLRequest, CopyURL) \
    M(WKURLRequest, CopyFirstPartyForCookies) \
    M(WKURLRequest, CopyHTTPMethod) \
    M(WKURLRequest, CopyAndChangeURL) \
    M(WKURLRequest, CopyAndSetHeader) \
    M(WKURLRequest, GetHeader) \
    C(WKURLRequest, GetTypeID) \
    C(WKURLRequest, CreateWithWKURL) \
    C(WKURLRequest, SetDefaultTimeoutInterval)

#define TAV_WK_URL_RESPONSE(M, C, WM, WC) \
    M(WKURLResponse, CopyURL) \
    M(WKURLResponse, CopyMIMEType) \
    M(WKURLResponse, HTTPStatusCode) \
    M(WKURLResponse, CopySuggestedFilename) \
    M(WKURLResponse, IsAttachment) \
    WM(WKURLResponse, GetExpectedContentLength) \
    C(WKURLResponse, GetTypeID)

// X(Class, Handle, TABLE) for the four classes, in the order they are registered.
#define TAV_WK_SHARED_CLASSES(X) \
    X(WKArray, WebKit::WKRetainPtr<WKArrayRef>, TAV_WK_ARRAY) \
    X(WKError, WebKit::WKRetainPtr<WKErrorRef>, TAV_WK_ERROR) \
    X(WKURLRequest, WebKit::WKRetainPtr<WKURLRequestRef>, TAV_WK_URL_REQUEST) \
    X(WKURLResponse, WebKit::WKRetainPtr<WKURLResponseRef>, TAV_WK_URL_RESPONSE)

namespace WrappedForLuabind {

TAV_WK_SHARED_CLASSES(TAV_WK_CLASS_ADAPTERS)

// WebKit2's signed 64-bit length as a non-negative 32-bit number. An unknown length (-1) reads
// 4294967295, and so does a length of 4 GiB or more: a rule that limits download sizes must not
// see a huge download as a small one.
unsigned int WKURLResponseGetExpectedContentLength(WebKit::WKRetainPtr<WKURLResponseRef> response);

}  // namespace WrappedForLuabind
