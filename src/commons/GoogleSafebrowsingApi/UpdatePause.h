// Internal to the library: the pause the update loop takes at the start of every turn.
//
// A host always gets kDefault; no host header includes this one, and nothing in the library calls
// the setter. It exists so that the tests of the update loop can run turns in milliseconds instead
// of seconds. It is not read from the environment, so no setting of an installation can change it.
#pragma once

#include <chrono>

namespace updatepause {

// The product's pause: 3 seconds, whatever the host does.
constexpr std::chrono::milliseconds kDefault{3000};

// The pause the next turn takes: kDefault unless a test shortened it.
std::chrono::milliseconds current();

// For tests only. Takes effect from the next turn of every loop in the process; pass kDefault to
// restore. A negative pause counts as none.
void setForTesting(std::chrono::milliseconds pause);

}  // namespace updatepause
