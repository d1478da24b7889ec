/*
 * Derives a dial's strip text from Lumetra's window state and steps a binding through a list,
 * wrapping at both ends.
 */
#include "plugin/DialRules.h"

#include <algorithm>

StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info) {
    StripFeedback feedback{boundName, ""};
    if (info.window == 0) {
        feedback.value = kStripLumetraClosed;
    } else if (kind == ActionKind::Scene) {
        feedback.value = boundName == info.sceneName ? kStripOnAir : kStripOffAir;
    } else if (kind == ActionKind::Output) {
        const auto& outputs = info.outputNames;
        const bool enabled = std::find(outputs.begin(), outputs.end(), boundName) != outputs.end();
        feedback.value = enabled ? kStripOn : kStripOff;
    }
    return feedback;
}

std::string TurnedBinding(const std::vector<std::string>& list, const std::string& current, int ticks) {
    if (list.empty() || ticks == 0) return current;
    const long long size = static_cast<long long>(list.size());
    const auto found = std::find(list.begin(), list.end(), current);
    long long from = found - list.begin();
    if (found == list.end()) from = ticks > 0 ? -1 : size;
    // The double modulo keeps negative sums in range: with size 3 and the name not found, ticks -1
    // gives from 3 and to 2, the last name; ticks 4 from index 1 gives 5 % 3 = 2.
    const long long to = ((from + ticks) % size + size) % size;
    return list[static_cast<std::size_t>(to)];
}

// No strip sent yet counts as off, so the press asks for on.
bool OutputWantedFromStrip(const StripFeedback* shown) { return shown == nullptr || shown->value != kStripOn; }
