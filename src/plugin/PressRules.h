#pragma once
// What a press or release of a key or a dial asks of Lumetra and of the key: plain values in
// (the kind, whether Lumetra runs, the bound name, the event's payload or what the strip shows),
// plain values out. The plugin carries the answer out.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/ScriptTemplate.h"
#include "plugin/ActionKind.h"
#include "plugin/KeyOptions.h"
#include "plugin/StateRules.h"

// A filled template for Lumetra to run.
struct PressScript {
    const char* templateName;
    Placeholders values;
    // A hotkey's release: its press already said whether Lumetra has the hotkey, so the release
    // alerts only when its script got lost.
    bool alertOnlyWhenLost = false;
    // A key (never a dial) shows a check mark once Lumetra took it.
    bool tickWhenTaken = false;
};

// What an output press is decided on beside its payload: the key's own settings, whether
// Lumetra's title shows the output enabled, and whether the key asked for a second press for this
// output within the window (still asking, or the output went off by itself since).
struct OutputPress {
    KeyOptions options;
    bool enabled = false;
    bool confirming = false;
};

// Each when present: an alert and a state for the key, shown at once, and a script for Lumetra.
struct PressReaction {
    bool alert = false;
    // Nothing goes to Lumetra yet: the key asks for a second press before its output goes off.
    bool askAgain = false;
    // The second press came: the request to go off is answered (with a script only while the
    // output is still on).
    bool endsRequest = false;
    // An output key or dial that only shows: it says so for a moment, and nothing else happens.
    bool showOnly = false;
    std::optional<PressScript> script;
    std::optional<int> state;
};

// Keys. Without Lumetra a key alerts and a scene or output key shows nothing as active. A scene
// key lights at once; an output key asks for what its mode says (toggle: the opposite of its
// state), or inside a multi-action for the state the user chose for that step
// (`userDesiredState`). Turning an enabled output off with `confirmOff` asks again first, except
// in a multi-action, whose step cannot be pressed twice; an output that only shows says so and
// does nothing. A hotkey's press and an output's script tick once Lumetra took them. A previous
// scene or a scene cycle switches to `name` (the scene seen before, or the next of its list) and
// alerts when there is none; a scene cycle lights at once, as a scene key does.
PressReaction KeyDownReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                              const nlohmann::json& payload, const OutputPress& output = {});
PressReaction KeyUpReaction(ActionKind kind, bool lumetraRunning, const std::string& name);

// Dials: a push (or the press half of a tap) acts as a key press, except that an output toggles
// against what its strip shows, and a dial never gets a state nor a tick. Without Lumetra a push
// alerts (the strip already says why) and a release does nothing.
PressReaction DialPushReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                               const StripFeedback* shown, const OutputPress& output = {});
PressReaction DialReleaseReaction(ActionKind kind, bool lumetraRunning, const std::string& name);
