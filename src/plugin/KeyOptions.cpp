/*
 * Reads a key's options out of its settings object, taking each member only when it is present and
 * of the expected type, so a partial or malformed object leaves the rest at their defaults.
 */
#include "plugin/KeyOptions.h"

namespace {

bool Flag(const nlohmann::json& settings, const char* name) {
    const auto value = settings.find(name);
    return value != settings.end() && value->is_boolean() && value->get<bool>();
}

}  // namespace

KeyOptions KeyOptionsFrom(const nlohmann::json& settings) {
    KeyOptions options;
    if (!settings.is_object()) return options;
    const auto mode = settings.find("lm_output_mode");
    if (mode != settings.end() && mode->is_string()) {
        // The three tests are independent; "toggle" or any other text matches none of them and
        // keeps the Toggle default.
        if (*mode == "on") options.outputMode = OutputMode::On;
        if (*mode == "off") options.outputMode = OutputMode::Off;
        if (*mode == "none") options.outputMode = OutputMode::None;
    }
    const auto scenes = settings.find("lm_scene_list");
    if (scenes != settings.end() && scenes->is_array()) {
        for (const nlohmann::json& scene : *scenes) {
            if (scene.is_string()) options.sceneList.push_back(scene.get<std::string>());
        }
    }
    options.confirmOff = Flag(settings, "lm_confirm_off");
    options.showTime = Flag(settings, "lm_show_time");
    return options;
}
