#pragma once
// Switches that make the stand-in misbehave on purpose, for tests and demos.

#include <nlohmann/json.hpp>

struct Behaviour {
    int slowMs = 0;              // delay between an announcement and taking its script
    int answerMs = 0;            // the window is busy this long with each announcement before it answers
    bool takeScripts = true;     // false: announcements are acknowledged, files never run nor removed
    bool hang = false;           // window events and take_script requests wait until this is cleared
    bool garbageOutput = false;  // files that scripts write are cut in half (never valid JSON)
    int lateOutputMs = 0;        // files that scripts write appear this long after the script file went
};

nlohmann::json BehaviourToJson(const Behaviour& behaviour);

// Applies the members of `changes` that name a switch; throws std::invalid_argument for an
// unknown member or a value of the wrong type or range, before changing anything.
void ApplyBehaviour(Behaviour& behaviour, const nlohmann::json& changes);
