/*
 * Checks how the press rules turn key presses and releases, and dial pushes and releases, into a
 * PressReaction. A reaction can ask for an alert or a script template with token values. It can
 * also ask for a confirmation press, end the request, only show, or set a key state. Describe
 * flattens each reaction into one line, so the tables compare plain strings. The output cases show
 * how the mode, the confirmation setting and the output's enabled flag decide between turning on,
 * turning off, asking again and doing nothing.
 */
#include <gtest/gtest.h>

#include "plugin/PressRules.h"

namespace {

using nlohmann::json;

// A reaction as one line: "alert", the script's template and values, "state N".
std::string Describe(const PressReaction& reaction) {
    // Parts come in a fixed order: alert, script and flags, ask again, end, show only, state. The
    // "ends the request" part appears only without a script, and trailing spaces are trimmed, so
    // an alert with state 0 reads "alert state 0".
    std::string text;
    if (reaction.alert) text += "alert ";
    if (reaction.script) {
        text += reaction.script->templateName;
        for (const auto& [token, value] : reaction.script->values) text += " " + token + "=" + value;
        if (reaction.script->alertOnlyWhenLost) text += " (alerts when lost)";
        if (reaction.script->tickWhenTaken) text += " (ticks)";
        text += " ";
    }
    if (reaction.askAgain) text += "asks again ";
    if (reaction.endsRequest && !reaction.script) text += "ends the request ";
    if (reaction.showOnly) text += "shows only ";
    if (reaction.state) text += "state " + std::to_string(*reaction.state);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A scene key switches and sets state 1, and its release keeps 1. A hotkey sends PRESS=true on
// press and PRESS=false on release. An output key asks for the opposite of the payload's state,
// unless "userDesiredState" is present, which then decides. With the second argument false, scene
// and output keys alert and show state 0, and hotkeys alert only. The scene tools set no state and
// alert for an empty name.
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
         "activate_hotkey.lua OBJECT_NAME=Mute PRESS=true (ticks)"},
        {KeyUpReaction(ActionKind::Hotkey, true, "Mute"),
         "activate_hotkey.lua OBJECT_NAME=Mute PRESS=false (alerts when lost)"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 0}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true (ticks)"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 1}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false (ticks)"},
        // In a multi-action the user's chosen state wins over the key's own.
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 1}, {"userDesiredState", 1}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true (ticks)"},
        {KeyDownReaction(ActionKind::Output, true, "Stream", {{"state", 0}, {"userDesiredState", 0}}),
         "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false (ticks)"},
        {KeyUpReaction(ActionKind::Output, true, "Stream"), ""},
        {KeyDownReaction(ActionKind::Other, true, "", json::object()), ""},
        // Without Lumetra: an alert, and nothing shown as active.
        {KeyDownReaction(ActionKind::Scene, false, "", {{"state", 0}}), "alert state 0"},
        {KeyUpReaction(ActionKind::Output, false, ""), "alert state 0"},
        {KeyDownReaction(ActionKind::Hotkey, false, "", json::object()), "alert"},
        // Scene tools: the scene they would switch to, or an alert when there is none.
        {KeyDownReaction(ActionKind::PreviousScene, true, "Intro", {{"state", 0}}),
         "switch_to_scene.lua OBJECT_NAME=Intro"},
        {KeyDownReaction(ActionKind::PreviousScene, true, "", {{"state", 0}}), "alert"},
        {KeyUpReaction(ActionKind::PreviousScene, true, "Intro"), ""},
        {KeyDownReaction(ActionKind::SceneCycle, true, "Live", {{"state", 0}}),
         "switch_to_scene.lua OBJECT_NAME=Live state 1"},
        {KeyUpReaction(ActionKind::SceneCycle, true, "Live"), "state 1"},
        {KeyDownReaction(ActionKind::SceneCycle, true, "", {{"state", 0}}), "alert"},
        {KeyDownReaction(ActionKind::SceneCycle, false, "", {{"state", 1}}), "alert state 0"},
        {KeyDownReaction(ActionKind::PreviousScene, false, "", {{"state", 0}}), "alert"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(c.reaction), c.expected);
    // An output key's payload without "state" throws, since the direction is read from it.
    EXPECT_THROW(KeyDownReaction(ActionKind::Output, true, "Stream", json::object()), json::exception);
}

// Dials never tick. An output dial's direction comes from the strip's flag: lit gives
// ENABLED_STATE=false, unlit or no strip gives true. A hotkey dial still sends PRESS=false on
// release. With the second argument false, a push alerts and a release does nothing.
TEST(PressRules, DialPushesAndReleases) {
    // Two strips for the same output, differing in the flag that decides the output dial's
    // direction.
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

// An output key's mode decides what it asks for; a confirmation holds back only a press that would
// turn an enabled output off, and only its first press.
TEST(PressRules, OutputModesAndTheConfirmationToGoOff) {
    // Builds an OutputPress from the four inputs the cases vary: mode, confirmOff, enabled and
    // confirming.
    const auto press = [](OutputMode mode, bool confirmOff, bool enabled, bool confirming) {
        OutputPress output;
        output.options.outputMode = mode;
        output.options.confirmOff = confirmOff;
        output.enabled = enabled;
        output.confirming = confirming;
        return output;
    };
    const std::string on = "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true (ticks)";
    const std::string off = "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false (ticks)";
    struct Case {
        const char* what;
        json payload;
        OutputPress output;
        std::string expected;
    };
    // With confirmOff, a press that would turn an enabled output off asks again when not
    // confirming, and goes off when confirming, whatever the key shows. If confirming but the
    // output is no longer enabled, the request only ends. The question depends on enabled, not on
    // the key's state: Toggle with state 1 but not enabled goes off without asking. A
    // "userDesiredState" skips both the question and the mode. None only shows.
    const Case cases[] = {
        {"on, shown off", {{"state", 0}}, press(OutputMode::On, false, false, false), on},
        {"on, shown on: still on", {{"state", 1}}, press(OutputMode::On, false, true, false), on},
        {"off, shown on", {{"state", 1}}, press(OutputMode::Off, false, true, false), off},
        {"off, shown off: still off", {{"state", 0}}, press(OutputMode::Off, false, false, false), off},
        {"toggle going off asks", {{"state", 1}}, press(OutputMode::Toggle, true, true, false), "asks again"},
        {"off going off asks", {{"state", 0}}, press(OutputMode::Off, true, true, false), "asks again"},
        {"the second press goes", {{"state", 1}}, press(OutputMode::Toggle, true, true, true), off},
        {"a second press after the output went off by itself: nothing", {{"state", 0}},
         press(OutputMode::Toggle, true, false, true), "ends the request"},
        {"a second press means off whatever the key shows", {{"state", 0}}, press(OutputMode::Toggle, true, true, true),
         off},
        {"going on never asks", {{"state", 0}}, press(OutputMode::Toggle, true, false, false), on},
        {"off while Lumetra shows it off: nothing to confirm", {{"state", 1}}, press(OutputMode::Toggle, true, false, false), off},
        {"a multi-action's step never asks", {{"state", 1}, {"userDesiredState", 0}},
         press(OutputMode::On, true, true, false), off},
        {"show only: nothing", {{"state", 1}}, press(OutputMode::None, true, true, false), "shows only"},
        {"show only, off: nothing", {{"state", 0}}, press(OutputMode::None, false, false, false), "shows only"},
        {"show only in a multi-action: nothing", {{"state", 1}, {"userDesiredState", 0}},
         press(OutputMode::None, false, true, false), "shows only"},
    };
    // The OutputPress is passed as a fifth argument, next to the payload.
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(KeyDownReaction(ActionKind::Output, true, "Stream", c.payload, c.output)), c.expected)
            << c.what;
    }
    // A dial: the same modes and the same question, judged on its strip, and never a tick.
    const StripFeedback lit{"Stream", "On", true};
    // A lit strip under On mode still asks for on, and under Toggle with confirmOff the first push
    // asks again. The confirming push turns the output off, and None only shows. A scene cycle
    // dial switches with no state, and alerts when given no name.
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::Output, true, "Stream", &lit, press(OutputMode::On, false, true, false))),
              "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=true");
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::Output, true, "Stream", &lit, press(OutputMode::Toggle, true, true, false))),
              "asks again");
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::Output, true, "Stream", &lit, press(OutputMode::Toggle, true, true, true))),
              "toggle_output.lua OBJECT_NAME=Stream ENABLED_STATE=false");
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::Output, true, "Stream", &lit, press(OutputMode::None, false, true, false))),
              "shows only");
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::SceneCycle, true, "Live", nullptr)),
              "switch_to_scene.lua OBJECT_NAME=Live");
    EXPECT_EQ(Describe(DialPushReaction(ActionKind::SceneCycle, true, "", nullptr)), "alert");
}

}  // namespace
