#pragma once
// Which visible key (context) of one kind is bound to which Lumetra object.

#include <map>
#include <mutex>
#include <set>
#include <string>

struct ActionRegistry {
    // Context to object name, in byte order of the context; names are never empty.
    std::map<std::string, std::string> objectNames;
    // Keys of this kind shown on a device now, bound or not: only these may be rebound.
    std::set<std::string> visibleContexts;
    std::mutex mutex;
};
