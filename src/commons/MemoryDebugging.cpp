#include "commons/MemoryDebugging.h"

std::map<const char*, int> MemoryDebugging::instanceCounts;

void MemoryDebugging::creatingInstance(const char* className)
{
    ++instanceCounts[className];
}

void MemoryDebugging::destroyingInstance(const char* className)
{
    auto it = instanceCounts.find(className);
    if (it == instanceCounts.end()) {
        instanceCounts.emplace(className, -1);
    } else if (--it->second == 0) {
        instanceCounts.erase(it);
    }
}
