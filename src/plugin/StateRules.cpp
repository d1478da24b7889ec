/*
 * Turns Lumetra's window info into what a key or dial shows: a 0/1 key state, a title, and a touch
 * strip's feedback. A window of 0 means Lumetra is closed, and each function checks it before
 * anything else. StripFor takes its lit flag from KeyStateFor, and both titles and strips use
 * FormatAirTime for the time on air.
 */
#include "plugin/StateRules.h"

#include <algorithm>
#include <cstdio>

int KeyStateFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info) {
    // A hotkey, a previous scene and any other kind end up 0 through the switch, as they do here
    // when Lumetra is closed or the name is empty.
    if (info.window == 0 || boundName.empty()) return 0;
    switch (kind) {
        case ActionKind::Scene:
        case ActionKind::SceneCycle: return boundName == info.sceneName ? 1 : 0;
        case ActionKind::Output: {
            const auto& outputs = info.outputNames;
            return std::find(outputs.begin(), outputs.end(), boundName) != outputs.end() ? 1 : 0;
        }
        case ActionKind::Hotkey:
        case ActionKind::PreviousScene:
        case ActionKind::Other: break;
    }
    return 0;
}

int CycleStateFor(const std::vector<std::string>& list, const AppWindowInfo& info) {
    if (info.window == 0) return 0;
    return std::find(list.begin(), list.end(), info.sceneName) != list.end() ? 1 : 0;
}

std::string FormatAirTime(std::chrono::seconds onAir) {
    // Negative durations are clamped to 0. For example, 125 s gives "2:05" and 3725 s gives
    // "1:02:05".
    const long long total = std::max<long long>(0, onAir.count());
    char text[32];
    if (total < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    }
    return text;
}

std::string KeyTitleFor(const std::string& nameTitle, const AppWindowInfo& info, const KeyLook& look,
                        const DeckWords& words) {
    const auto withLine = [&](const std::string& line) { return nameTitle.empty() ? line : nameTitle + "\n" + line; };
    if (info.window == 0) return withLine(words.closed);
    // The request words replace the whole title, the bound name included, and each space becomes a
    // line break.
    if (look.asking || look.showOnly) {
        std::string request = look.asking ? words.pressAgain : words.showOnly;
        std::replace(request.begin(), request.end(), ' ', '\n');
        return request;
    }
    if (look.onAir) return withLine(FormatAirTime(*look.onAir));
    return nameTitle;
}

StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info,
                       const DeckWords& words, bool noneListed, const KeyLook& look) {
    // With the window at 0, KeyStateFor returns 0, so lit is false before the closed text is set.
    StripFeedback feedback{boundName, "", KeyStateFor(kind, boundName, info) == 1};
    if (info.window == 0) {
        feedback.value = words.lumetraClosed;
    } else if (boundName.empty()) {
        // Nothing bound: nothing to tell, unless there is nothing to choose from.
        if (kind == ActionKind::Hotkey && noneListed) feedback.value = words.noHotkeys;
    } else if (kind == ActionKind::Scene || kind == ActionKind::SceneCycle) {
        feedback.value = feedback.lit ? words.onAir : words.offAir;
    } else if (kind == ActionKind::Output && look.asking) {
        feedback.value = words.pressAgain;
    } else if (kind == ActionKind::Output && look.showOnly) {
        feedback.value = words.showOnly;
    } else if (kind == ActionKind::Output) {
        feedback.value = feedback.lit ? words.on : words.off;
        // The time is added only while the output is lit, so an off output never shows a stale
        // time.
        if (feedback.lit && look.onAir) feedback.value += " " + FormatAirTime(*look.onAir);
    }
    return feedback;
}
