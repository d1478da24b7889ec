#pragma once
// Which visible key or dial (context) of one kind is bound to which Lumetra object.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "plugin/StateRules.h"

struct ActionRegistry {
    // Context to object name, in byte order of the context; names are never empty.
    std::map<std::string, std::string> objectNames;
    // Keys of this kind shown on a device now, bound or not: only these may be rebound.
    std::set<std::string> visibleContexts;
    // The visible ones that are dials, with what each dial's strip was last sent (none yet: the
    // next sync or binding sends it). A dial gets no states and no titles.
    std::map<std::string, std::optional<StripFeedback>> dialStrips;
    // Keys and dials that disappeared and have not appeared again: settings still on the way for
    // them bind nothing. True once the log has been told of one.
    std::map<std::string, bool> goneContexts;
    std::mutex mutex;
};
