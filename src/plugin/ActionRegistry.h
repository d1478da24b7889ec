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
    // A key's or dial's request for a second press before an output goes off: it belongs to that
    // output, and holds until a time. Once the output went off by itself the key no longer asks,
    // but a press within the window still answers the request (and turns nothing on).
    struct SecondPress {
        std::string output;
        Clock::time_point until;
        bool wentOff = false;
    };
    std::map<std::string, SecondPress> secondPresses;
    // Keys and dials that only show, saying so after a press until a time.
    std::map<std::string, Clock::time_point> showOnlyUntil;
    // Keys and dials that disappeared and have not appeared again: settings still on the way for
    // them bind nothing. True once the log has been told of one.
    std::map<std::string, bool> goneContexts;

    // The request of the key or dial for `output` that still holds at `now`, or null.
    const SecondPress* PendingSecondPress(const std::string& context, const std::string& output,
                                          Clock::time_point now) const {
        const auto pending = secondPresses.find(context);
        if (pending == secondPresses.end() || pending->second.output != output || now >= pending->second.until) {
            return nullptr;
        }
        return &pending->second;
    }

    // The object name bound to the context, or "".
    std::string NameOf(const std::string& context) const {
        const auto bound = objectNames.find(context);
        return bound == objectNames.end() ? std::string() : bound->second;
    }
};
