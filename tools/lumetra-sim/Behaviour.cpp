/*
 * Converts the misbehaviour switches to and from JSON for the control channel, checking the type
 * and range of each value.
 */
#include "Behaviour.h"

#include <stdexcept>
#include <string>

namespace {

bool Flag(const nlohmann::json& value, const std::string& name) {
    if (!value.is_boolean()) throw std::invalid_argument("\"" + name + "\" must be true or false");
    return value.get<bool>();
}

int Milliseconds(const nlohmann::json& value, const std::string& name) {
    // The bounds are compared as long long so that out-of-range input is rejected before any
    // narrowing to int; for example, 5000000000 fails here and does not wrap. Non-integers such as
    // 1.5 or "5" fail the first test.
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 600000) {
        throw std::invalid_argument("\"" + name + "\" must be a whole number of milliseconds from 0 to 600000");
    }
    return value.get<int>();
}

}  // namespace

nlohmann::json BehaviourToJson(const Behaviour& behaviour) {
    // These member names match the ones ApplyBehaviour accepts, so get_state output can be fed
    // back to set_behaviour.
    return {{"slow_ms", behaviour.slowMs},
            {"answer_ms", behaviour.answerMs},
            {"take_scripts", behaviour.takeScripts},
            {"hang", behaviour.hang},
            {"garbage_output", behaviour.garbageOutput},
            {"late_output_ms", behaviour.lateOutputMs}};
}

void ApplyBehaviour(Behaviour& behaviour, const nlohmann::json& changes) {
    // The changes are made on a copy so that a throw leaves the switches untouched. For example,
    // {"hang":true,"slow_ms":-1} throws on slow_ms, and hang stays as it was.
    Behaviour changed = behaviour;
    for (const auto& [name, value] : changes.items()) {
        if (name == "slow_ms") {
            changed.slowMs = Milliseconds(value, name);
        } else if (name == "answer_ms") {
            changed.answerMs = Milliseconds(value, name);
        } else if (name == "take_scripts") {
            changed.takeScripts = Flag(value, name);
        } else if (name == "hang") {
            changed.hang = Flag(value, name);
        } else if (name == "garbage_output") {
            changed.garbageOutput = Flag(value, name);
        } else if (name == "late_output_ms") {
            changed.lateOutputMs = Milliseconds(value, name);
        } else {
            throw std::invalid_argument("unknown behaviour \"" + name + "\"");
        }
    }
    behaviour = changed;
}
