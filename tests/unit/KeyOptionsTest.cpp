#include <gtest/gtest.h>

#include "plugin/KeyOptions.h"

namespace {

using nlohmann::json;

TEST(KeyOptions, ReadFromSettingsWithDefaultsForWhatIsMissingOrOdd) {
    struct Case {
        json settings;
        OutputMode mode;
        bool confirmOff;
        bool showTime;
    };
    const Case cases[] = {
        {json::object(), OutputMode::Toggle, false, false},
        {{{"lm_object_name", "Stream"}}, OutputMode::Toggle, false, false},
        {{{"lm_output_mode", "on"}, {"lm_confirm_off", true}, {"lm_show_time", true}}, OutputMode::On, true, true},
        {{{"lm_output_mode", "off"}}, OutputMode::Off, false, false},
        {{{"lm_output_mode", "toggle"}, {"lm_show_time", true}}, OutputMode::Toggle, false, true},
        {{{"lm_output_mode", "none"}, {"lm_show_time", true}}, OutputMode::None, false, true},
        // Unknown, of another type, or in another case: the default.
        {{{"lm_output_mode", "ON"}, {"lm_confirm_off", "true"}, {"lm_show_time", 1}}, OutputMode::Toggle, false, false},
        {{{"lm_output_mode", 1}}, OutputMode::Toggle, false, false},
        {json::array({"on"}), OutputMode::Toggle, false, false},
        {nullptr, OutputMode::Toggle, false, false},
    };
    for (const Case& c : cases) {
        const KeyOptions options = KeyOptionsFrom(c.settings);
        EXPECT_EQ(options.outputMode, c.mode) << c.settings;
        EXPECT_EQ(options.confirmOff, c.confirmOff) << c.settings;
        EXPECT_EQ(options.showTime, c.showTime) << c.settings;
    }
}

// A scene cycle's list keeps its names in order, twice if given twice; what is not a name is
// passed over, and a list of another type is no list.
TEST(KeyOptions, ASceneCyclesListOfNames) {
    using Names = std::vector<std::string>;
    const std::pair<json, Names> cases[] = {
        {{{"lm_scene_list", {"Intro", "Live", "Intro"}}}, {"Intro", "Live", "Intro"}},
        {{{"lm_scene_list", {"Intro", 5, nullptr, "Live"}}}, {"Intro", "Live"}},
        {{{"lm_scene_list", "Intro"}}, {}},
        {{{"lm_scene_list", {{"name", "Intro"}}}}, {}},
        {json::object(), {}},
    };
    for (const auto& [settings, names] : cases) EXPECT_EQ(KeyOptionsFrom(settings).sceneList, names) << settings;
}

}  // namespace
