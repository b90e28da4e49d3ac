#include "commons/GoogleSafebrowsingApi/UpdatePause.h"

#include <atomic>

namespace updatepause {

namespace {

// Written by a test's thread, read by the loop's thread.
std::atomic<long long> pauseMs{kDefault.count()};

}  // namespace

std::chrono::milliseconds current()
{
    return std::chrono::milliseconds(pauseMs.load());
}

void setForTesting(std::chrono::milliseconds pause)
{
    pauseMs.store(pause.count() < 0 ? 0 : pause.count());
}

}  // namespace updatepause
