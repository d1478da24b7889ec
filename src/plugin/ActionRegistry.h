#pragma once
// Which visible key or dial (context) of one kind is bound to which Lumetra object, and what each
// was last shown.

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "plugin/KeyOptions.h"
#include "plugin/StateRules.h"

// What a visible key (not a dial) was last sent: only what changes goes out again.
struct KeyFace {
    std::string nameTitle;                      // the bound name as FormatKeyTitle lays it out
    std::optional<std::string> title{""};       // none: the next look sends it, whatever it is
    std::optional<int> state;                   // scene and output keys
};

struct ActionRegistry {
    using Clock = std::chrono::steady_clock;

    // Context to object name, in byte order of the context; names are never empty.
    std::map<std::string, std::string> objectNames;
    // Keys of this kind shown on a device now, bound or not: only these may be rebound.
    std::set<std::string> visibleContexts;
    // The visible ones that are dials, with what each dial's strip was last sent (none yet: the
    // next look or binding sends it). A dial gets no states and no titles.
    std::map<std::string, std::optional<StripFeedback>> dialStrips;
    // The visible ones that are keys.
    std::map<std::string, KeyFace> keyFaces;
    // Each visible key's and dial's settings as last heard, whole: what the plugin stores for a
    // key keeps the settings it does not change. And what they ask beside the binding.
    std::map<std::string, nlohmann::json> settings;
    std::map<std::string, KeyOptions> options;
    // Keys and dials asking for a second press before their output goes off, until when.
    std::map<std::string, Clock::time_point> askingUntil;
    // Keys and dials that disappeared and have not appeared again: settings still on the way for
    // them bind nothing. True once the log has been told of one.
    std::map<std::string, bool> goneContexts;

    // Whether the key or dial still asks for a second press at `now`.
    bool AsksAgain(const std::string& context, Clock::time_point now) const {
        const auto asking = askingUntil.find(context);
        return asking != askingUntil.end() && now < asking->second;
    }

    // The object name bound to the context, or "".
    std::string NameOf(const std::string& context) const {
        const auto bound = objectNames.find(context);
        return bound == objectNames.end() ? std::string() : bound->second;
    }
};
