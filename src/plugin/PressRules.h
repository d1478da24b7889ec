#pragma once
// What a press or release of a key or a dial asks of Lumetra and of the key: plain values in
// (the kind, whether Lumetra runs, the bound name, the event's payload or what the strip shows),
// plain values out. The plugin carries the answer out.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/ScriptTemplate.h"
#include "plugin/ActionKind.h"
#include "plugin/StateRules.h"

// A filled template for Lumetra to run.
struct PressScript {
    const char* templateName;
    Placeholders values;
    // A hotkey's release: its press already said whether Lumetra has the hotkey, so the release
    // alerts only when its script got lost.
    bool alertOnlyWhenLost = false;
};

// Each when present: an alert and a state for the key, shown at once, and a script for Lumetra.
struct PressReaction {
    bool alert = false;
    std::optional<PressScript> script;
    std::optional<int> state;
};

// Keys. Without Lumetra a key alerts and a scene or output key shows nothing as active. A scene
// key lights at once; an output key asks for the opposite of its state, or inside a multi-action
// for the state the user chose for that step (`userDesiredState`).
PressReaction KeyDownReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                              const nlohmann::json& payload);
PressReaction KeyUpReaction(ActionKind kind, bool lumetraRunning, const std::string& name);

// Dials: a push (or the press half of a tap) acts as a key press, except that an output asks for
// the opposite of what its strip shows, and a dial never gets a state. Without Lumetra a push
// alerts (the strip already says why) and a release does nothing.
PressReaction DialPushReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                               const StripFeedback* shown);
PressReaction DialReleaseReaction(ActionKind kind, bool lumetraRunning, const std::string& name);
