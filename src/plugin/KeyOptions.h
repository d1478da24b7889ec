#pragma once
// What a key's or dial's own settings ask beside its binding: how an output press acts, and what
// the key shows while the output is on air.

#include <nlohmann/json.hpp>

enum class OutputMode {
    Toggle,  // the opposite of what the key shows
    On,      // always on: pressed twice, still on
    Off,     // always off
};

struct KeyOptions {
    OutputMode outputMode = OutputMode::Toggle;
    bool confirmOff = false;  // turning an enabled output off takes a second press
    bool showTime = false;    // the time on air under the output's name
    bool operator==(const KeyOptions& other) const {
        return outputMode == other.outputMode && confirmOff == other.confirmOff && showTime == other.showTime;
    }
};

// `lm_output_mode` ("toggle", "on" or "off"), `lm_confirm_off` and `lm_show_time` (booleans) of a
// settings object; whatever is missing, of another type or unknown keeps its default.
KeyOptions KeyOptionsFrom(const nlohmann::json& settings);
