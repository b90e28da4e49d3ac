#include "libtav/webkit-related/Webkit2SharedApiRows.h"

#include "libtav/webkit-related/RowRegistration.h"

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

static_assert(TAV_ROW_COUNT(TAV_WK_SHARED_CLASSES) == 25, "one row per shared-API function");

void registerWebkit2SharedApi(lua_State* L)
{
    TAV_ROW_REGISTER(L, TAV_WK_SHARED_CLASSES);
    TAV_WK_SHARED_CLASSES(TAV_ROW_SHARE_METHODS)
}
