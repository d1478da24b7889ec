/*
 * Loads Lua templates from the plugin's UIX folder and fills their placeholders with values
 * escaped for a double-quoted Lua string. ReplacePlaceholders finds each token's first occurrence
 * in the untouched template before it builds anything. It then copies the template once, from
 * front to back, so text inserted for one token is never searched for another.
 */
#include "bridge/ScriptTemplate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

std::string LoadScriptTemplate(const std::filesystem::path& pluginFolder, const char* fileName) {
    const std::filesystem::path path = pluginFolder / "UIX" / fileName;
    // A missing file and one that cannot be opened both give "", the same result as an empty
    // template.
    if (!std::filesystem::exists(path)) return "";
    std::ifstream file(path);
    if (!file) return "";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string EscapeLuaString(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '"': escaped += "\\\""; break;
            case '\'': escaped += "\\'"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default:
                // Example: byte 0x01 becomes \001 and DEL becomes \127, so a "5" that follows
                // stays a character of its own.
                if (byte < 0x20 || byte == 0x7f) {
                    // Always three digits, so that a digit after it cannot extend the escape.
                    char code[5];
                    std::snprintf(code, sizeof code, "\\%03u", static_cast<unsigned>(byte));
                    escaped += code;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string ReplacePlaceholders(const std::string& script, const Placeholders& values) {
    struct Replacement {
        std::size_t position;
        std::size_t length;
        const std::string* value;
    };
    std::vector<Replacement> replacements;
    for (const auto& [token, value] : values) {
        if (token.empty()) continue;
        const std::size_t position = script.find(token);
        if (position != std::string::npos) replacements.push_back({position, token.size(), &value});
    }
    // Sorted by position so that the copy below can walk the template once, from front to back.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.position < b.position; });

    std::string filled;
    std::size_t copied = 0;
    for (const Replacement& replacement : replacements) {
        if (replacement.position < copied) continue;  // overlaps a token already replaced
        filled.append(script, copied, replacement.position - copied);
        // Example: with $A -> x"y, the script f("$A") copies f(", appends x\"y, moves copied past
        // $A, and the tail then gives f("x\"y").
        filled += EscapeLuaString(*replacement.value);
        copied = replacement.position + replacement.length;
    }
    // The rest after the last replaced token, or the whole template when no token was found.
    filled.append(script, copied, std::string::npos);
    return filled;
}
