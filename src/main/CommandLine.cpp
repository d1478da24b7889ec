/*
 * Reads the launch arguments into LaunchOptions and pulls the application language from the info
 * JSON; bad input gives a fallback value instead of an exception.
 */
#include "main/CommandLine.h"

#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>

int32_t ReadPort(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping past INT32_MAX + 1 keeps the int64_t from overflowing on long digit runs; the
        // extra one lets "-2147483648" through.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return -1;
    }
    if (negative) value = -value;
    // "2147483648" survives the loop but fails here, giving -1; " 12abc" stops at the letter and
    // reads 12.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(value);
}

std::optional<LaunchOptions> ParseCommandLine(int argc, const char* const argv[]) {
    if (argc != 9) return std::nullopt;
    LaunchOptions options;
    // A name with no match is skipped, and a repeated name keeps its last value.
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "-port") {
            options.port = ReadPort(value);
        } else if (name == "-pluginUUID") {
            options.pluginUUID = value;
        } else if (name == "-registerEvent") {
            options.registerEvent = value;
        } else if (name == "-info") {
            options.info = value;
        }
    }
    // A port text with no digits reads 0 and fails here, but the -1 from an oversized number
    // passes.
    if (options.port == 0 || options.pluginUUID.empty() || options.registerEvent.empty() || options.info.empty()) {
        return std::nullopt;
    }
    return options;
}

std::string LanguageOfLaunchInfo(const std::string& info) {
    const nlohmann::json parsed = nlohmann::json::parse(info, nullptr, false);
    if (!parsed.is_object()) return "";
    const auto application = parsed.find("application");
    if (application == parsed.end() || !application->is_object()) return "";
    const auto language = application->find("language");
    return language != application->end() && language->is_string() ? language->get<std::string>() : "";
}
