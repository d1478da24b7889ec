#pragma once
// What a key's or dial's own settings ask beside its binding: how an output press acts, what the
// key shows while the output is on air, and the scenes a scene cycle steps through.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

enum class OutputMode {
    Toggle,  // the opposite of what the key shows
    On,      // always on: pressed twice, still on
    Off,     // always off
    None,    // show only: a press changes nothing
};

struct KeyOptions {
    OutputMode outputMode = OutputMode::Toggle;
    bool confirmOff = false;  // turning an enabled output off takes a second press
    bool showTime = false;    // the time on air under the output's name
    std::vector<std::string> sceneList;  // a scene cycle's scenes, in order
    bool operator==(const KeyOptions& other) const {
        return outputMode == other.outputMode && confirmOff == other.confirmOff && showTime == other.showTime &&
               sceneList == other.sceneList;
    }
};

// `lm_output_mode` ("toggle", "on", "off" or "none"), `lm_confirm_off` and `lm_show_time`
// (booleans) and `lm_scene_list` (names) of a settings object; whatever is missing, of another type
// or unknown keeps its default (a list keeps only its names that are text).
KeyOptions KeyOptionsFrom(const nlohmann::json& settings);
