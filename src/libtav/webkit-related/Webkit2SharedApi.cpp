#include "webkit-related/Webkit2SharedApi.h"

#include "webkit-related/ClassTable.h"

#include <cstdint>
#include <limits>

namespace WrappedForLuabind {

unsigned int WKURLResponseGetExpectedContentLength(WebKit::WKRetainPtr<WKURLResponseRef> response)
{
    int64_t length = ::WKURLResponseGetExpectedContentLength(response.get());
    const unsigned int unknown = std::numeric_limits<unsigned int>::max();
    if (length < 0 || length > int64_t(unknown))
        return unknown;
    return static_cast<unsigned int>(length);
}

}  // namespace WrappedForLuabind

void registerWebkit2SharedApi(lua_State* L)
{
    using luabind::class_;
    using luabind::def;
    namespace W = WrappedForLuabind;
    using WebKit::WKRetainPtr;

    luabind::module(L)[
        class_<WKRetainPtr<WKArrayRef>>("WKArray")
            .def("getItemAtIndex", W::WKArrayGetItemAtIndex)
            .def("getSize", W::WKArrayGetSize)
            .scope[
                def("getTypeID", W::WKArrayGetTypeID)
            ],
        class_<WKRetainPtr<WKErrorRef>>("WKError")
            .def("copyDomain", W::WKErrorCopyDomain)
            .def("getErrorCode", W::WKErrorGetErrorCode)
            .def("copyFailingURL", W::WKErrorCopyFailingURL)
            .def("copyLocalizedDescription", W::WKErrorCopyLocalizedDescription)
            .scope[
                def("getTypeID", W::WKErrorGetTypeID),
                def("copyWKErrorDomain", W::WKErrorCopyWKErrorDomain)
            ],
        class_<WKRetainPtr<WKURLRequestRef>>("WKURLRequest")
            .def("copyURL", W::WKURLRequestCopyURL)
            .def("copyFirstPartyForCookies", W::WKURLRequestCopyFirstPartyForCookies)
            .def("copyHTTPMethod", W::WKURLRequestCopyHTTPMethod)
            .def("copyAndChangeURL", W::WKURLRequestCopyAndChangeURL)
            .def("copyAndSetHeader", W::WKURLRequestCopyAndSetHeader)
            .def("getHeader", W::WKURLRequestGetHeader)
            .scope[
                def("getTypeID", W::WKURLRequestGetTypeID),
                def("createWithWKURL", W::WKURLRequestCreateWithWKURL),
                def("setDefaultTimeoutInterval", W::WKURLRequestSetDefaultTimeoutInterval)
            ],
        class_<WKRetainPtr<WKURLResponseRef>>("WKURLResponse")
            .def("copyURL", W::WKURLResponseCopyURL)
            .def("copyMIMEType", W::WKURLResponseCopyMIMEType)
            .def("httpStatusCode", W::WKURLResponseHTTPStatusCode)
            .def("copySuggestedFilename", W::WKURLResponseCopySuggestedFilename)
            .def("isAttachment", W::WKURLResponseIsAttachment)
            .def("getExpectedContentLength", &W::WKURLResponseGetExpectedContentLength)
            .scope[
                def("getTypeID", W::WKURLResponseGetTypeID)
            ]
    ];
    W::shareMethodsWithClassTable<WKRetainPtr<WKArrayRef>>(L);
    W::shareMethodsWithClassTable<WKRetainPtr<WKErrorRef>>(L);
    W::shareMethodsWithClassTable<WKRetainPtr<WKURLRequestRef>>(L);
    W::shareMethodsWithClassTable<WKRetainPtr<WKURLResponseRef>>(L);
}
