#include "plugin/StateRules.h"

#include <algorithm>

int KeyStateFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info) {
    if (info.window == 0 || boundName.empty()) return 0;
    switch (kind) {
        case ActionKind::Scene: return boundName == info.sceneName ? 1 : 0;
        case ActionKind::Output: {
            const auto& outputs = info.outputNames;
            return std::find(outputs.begin(), outputs.end(), boundName) != outputs.end() ? 1 : 0;
        }
        case ActionKind::Hotkey:
        case ActionKind::Other: break;
    }
    return 0;
}

StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info,
                       const StripWords& words, bool noneListed) {
    StripFeedback feedback{boundName, "", KeyStateFor(kind, boundName, info) == 1};
    if (info.window == 0) {
        feedback.value = words.lumetraClosed;
    } else if (boundName.empty()) {
        // Nothing bound: nothing to tell, unless there is nothing to choose from.
        if (kind == ActionKind::Hotkey && noneListed) feedback.value = words.noHotkeys;
    } else if (kind == ActionKind::Scene) {
        feedback.value = feedback.lit ? words.onAir : words.offAir;
    } else if (kind == ActionKind::Output) {
        feedback.value = feedback.lit ? words.on : words.off;
    }
    return feedback;
}
