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
        if (*mode == "on") options.outputMode = OutputMode::On;
        if (*mode == "off") options.outputMode = OutputMode::Off;
    }
    options.confirmOff = Flag(settings, "lm_confirm_off");
    options.showTime = Flag(settings, "lm_show_time");
    return options;
}
