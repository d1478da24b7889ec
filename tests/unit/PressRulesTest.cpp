#include <gtest/gtest.h>

#include "plugin/PressRules.h"

namespace {

using nlohmann::json;

// A reaction as one line: "alert", the script's template and values, "state N".
std::string Describe(const PressReaction& reaction) {
    std::string text;
    if (reaction.alert) text += "alert ";
    if (reaction.script) {
        text += reaction.script->templateName;
        for (const auto& [token, value] : reaction.script->values) text += " " + token + "=" + value;
        if (reaction.script->alertOnlyWhenLost) text += " (alerts when lost)";
        text += " ";
    }
    if (reaction.state) text += "state " + std::to_string(*reaction.state);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(PressRules, KeyPressesAndReleases) {
    struct Case {
        PressReaction reaction;
        std::string expected;
    };
    const Case cases[] = {
        {KeyDownReaction(ActionKind::Scene, true, "Intro", {{"state", 0}}),
         "switch_to_scene.lua OBJECT_NAME=Intro state 1"},
        {KeyUpReaction(ActionKind::Scene, true, "Intro"), "state 1"},
        {KeyDownReaction(ActionKind::Hotkey, true, "Mute", json::object()),
         "activate_hotkey.lua OBJECT_NAME=Mute PRESS=true"},
        {KeyUpReaction(ActionKind::Hotkey, true, "Mute"),
         "activate_hotkey.lua OBJECT_NAME=Mute PRESS=false (alerts when lost)"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 0}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 1}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false"},
        // In a multi-action the user's chosen state wins over the key's own.
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 1}, {"userDesiredState", 1}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 0}, {"userDesiredState", 0}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false"},
        {KeyUpReaction(ActionKind::Output, true, "Stream"), ""},
        {KeyDownReaction(ActionKind::Other, true, "", json::object()), ""},
        // Without Lumetra: an alert, and nothing shown as active.
        {KeyDownReaction(ActionKind::Scene, false, "", {{"state", 0}}), "alert state 0"},
        {KeyUpReaction(ActionKind::Output, false, ""), "alert state 0"},
        {KeyDownReaction(ActionKind::Hotkey, false, "", json::object()), "alert"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.reaction), c.expected);
    EXPECT_THROW(KeyDownReaction(ActionKind::Output, true, "Stream", json::object()), json::exception);
}

TEST(PressRules, DialPushesAndReleases) {
    const StripFeedback on{"Stream", "Ein", true}, off{"Stream", "Aus", false};
    struct Case {
        PressReaction reaction;
        std::string expected;
    };
    const Case cases[] = {
        {DialPushReaction(ActionKind::Scene, true, "Intro", nullptr), "switch_to_scene.lua OBJECT_NAME=Intro"},
        {DialReleaseReaction(ActionKind::Scene, true, "Intro"), ""},
        {DialPushReaction(ActionKind::Output, true, "Stream", &on),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false"},
        {DialPushReaction(ActionKind::Output, true, "Stream", &off),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true"},
        {DialPushReaction(ActionKind::Output, true, "Stream", nullptr),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true"},
        {DialPushReaction(ActionKind::Hotkey, true, "Mute", nullptr), "activate_hotkey.lua OBJECT_NAME=Mute PRESS=true"},
        {DialReleaseReaction(ActionKind::Hotkey, true, "Mute"),
         "activate_hotkey.lua OBJECT_NAME=Mute PRESS=false (alerts when lost)"},
        {DialPushReaction(ActionKind::Scene, false, "", nullptr), "alert"},
        {DialReleaseReaction(ActionKind::Hotkey, false, ""), ""},
        {DialPushReaction(ActionKind::Other, true, "", nullptr), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.reaction), c.expected);
}

}  // namespace
