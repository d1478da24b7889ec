#pragma once
// Which visible key (context) of one kind is bound to which Lumetra object.

#include <map>
#include <mutex>
#include <string>

struct ActionRegistry {
    // Context to object name, in byte order of the context; names are never empty.
    std::map<std::string, std::string> objectNames;
    std::mutex mutex;
};
