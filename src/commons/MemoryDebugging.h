// Live-instance counters per class, for finding leaks on the device. Not locked: callers and
// readers of the map must run on one thread at a time.
#pragma once

#include <map>

class MemoryDebugging {
public:
    MemoryDebugging() = delete;

    // Keyed by the pointer's value, not the text: two pointers to equal names are two entries.
    static std::map<const char*, int> instanceCounts;

    // The count goes up by one (an unseen name starts at 1).
    static void creatingInstance(const char* className);
    // The count goes down by one (an unseen name starts at -1); an entry reaching 0 is erased.
    static void destroyingInstance(const char* className);
};
