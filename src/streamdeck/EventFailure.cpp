#include "streamdeck/EventFailure.h"

#include <nlohmann/json.hpp>

#include "text/BoundedJson.h"

namespace {

constexpr std::size_t kLongestName = 64;

// The text was read once already and may be what failed, so it is read again without exceptions.
std::string EventName(const std::string& text) {
    const nlohmann::json message = ParseBoundedJson(text, false);
    if (!message.is_object()) return {};
    const auto event = message.find("event");
    if (event == message.end() || !event->is_string()) return {};
    std::string name = event->get<std::string>();
    if (name.size() > kLongestName) name = name.substr(0, kLongestName) + "...";
    return name;
}

}  // namespace

std::string DescribeFailedEvent(const std::string& text, const std::string& what) noexcept {
    try {
        const std::string name = EventName(text);
        if (name.empty()) return "inbound message failed: " + what;
        return "event \"" + name + "\" failed: " + what;
    } catch (...) {
        return "inbound message failed";
    }
}
