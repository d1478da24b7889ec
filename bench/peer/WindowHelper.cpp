// The peer plugin's window to the desktop. Node.js has no X11 binding of its own, so the peer
// keeps this small process running and asks it over a pipe, one line per request:
//   "scan"                 -> {"title":"<Lumetra's window title>","window":<id, 0 when absent>}
//   "announce <id> <path>" -> {"ok":true} once the window has taken the copy-data record
// It uses the same X11 calls as the plugin, so both read and reach Lumetra the same way.

#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Desktop.h"
#include "thread/Timing.h"

namespace {

constexpr std::uintptr_t kRunScriptFile = 101;
const std::string kWindowClass = "KorvaneWindow";
const std::string kTitleMarker = " - Lumetra";

nlohmann::json Scan(platform::Desktop& desktop) {
    platform::WindowHandle found = 0;
    std::string title;
    for (const platform::TopLevelWindow& window : desktop.ListTopLevelWindows()) {
        if (window.className != kWindowClass) continue;
        std::string candidate = desktop.GetWindowTitle(window.handle);
        if (candidate.find(kTitleMarker) == std::string::npos) continue;
        found = window.handle;
        title = std::move(candidate);
        break;
    }
    return {{"title", title}, {"window", found}};
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    // The plugin's own bound for a press's hand-over.
    const std::chrono::milliseconds bound = Timing{}.pressBound;
    std::string line;
    while (std::getline(std::cin, line)) {
        nlohmann::json answer;
        if (line == "scan") {
            answer = Scan(*desktop);
        } else if (line.rfind("announce ", 0) == 0) {
            const std::size_t space = line.find(' ', 9);
            if (space == std::string::npos) {
                answer = {{"ok", false}};
            } else {
                desktop->SendCopyData(std::stoull(line.substr(9, space - 9)), kRunScriptFile, line.substr(space + 1),
                                      bound);
                answer = {{"ok", true}};
            }
        } else {
            answer = {{"ok", false}};
        }
        std::cout << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    }
    return 0;
}
