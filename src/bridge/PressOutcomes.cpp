/*
 * Keeps handed-over presses in the order they were added and releases their outcomes from the
 * front. A press added as known goes out at once. An announced press holds back every later one
 * until its script file is gone or its deadline has come, so outcomes never overtake one another.
 */
#include "bridge/PressOutcomes.h"

#include <system_error>
#include <utility>

namespace {

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

void PressOutcomes::AddKnown(PressJob press, Delivery delivery) {
    presses.push_back({std::move(press), delivery, {}, {}});
}

void PressOutcomes::AddAnnounced(PressJob press, std::filesystem::path scriptFile, Clock::time_point deadline) {
    presses.push_back({std::move(press), Delivery::Taken, std::move(scriptFile), deadline});
}

std::vector<PressOutcomes::Outcome> PressOutcomes::TakeKnown(Clock::time_point now) {
    std::vector<Outcome> known;
    for (; !presses.empty(); presses.pop_front()) {
        Waiting& front = presses.front();
        // A file that is gone means Lumetra ran the script and the press stays Taken. A file still
        // there at or after the deadline is removed and the press becomes NotRun: with the
        // deadline at 2 s and the file present at 2 s, the outcome is NotRun.
        if (!front.scriptFile.empty() && Exists(front.scriptFile)) {
            if (now < front.deadline) break;
            std::error_code ignored;
            std::filesystem::remove(front.scriptFile, ignored);
            front.delivery = Delivery::NotRun;
        }
        known.push_back({std::move(front.press), front.delivery});
    }
    return known;
}

void PressOutcomes::Drop() {
    for (const Waiting& waiting : presses) {
        std::error_code ignored;
        if (!waiting.scriptFile.empty()) std::filesystem::remove(waiting.scriptFile, ignored);
    }
    presses.clear();
}
