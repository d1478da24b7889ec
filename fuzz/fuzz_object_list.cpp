// Lumetra's answer to the object-list script, as the plugin meets it: a file in the temporary
// folder, read by the output worker and handed through its callback to the plugin. Whatever the
// file holds, the plugin does not fall over, the file is gone afterwards, and a key is rebound
// only to the first listed name, and only when its own name is not listed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bridge/ScriptOutput.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"
#include "text/JsonNesting.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

struct Kind {
    const char* action;
    ActionKind kind;
    const char* member;
};

const Kind kKinds[] = {
    {"com.korvane.lumetra.scene", ActionKind::Scene, "scenes"},
    {"com.korvane.lumetra.hotkey", ActionKind::Hotkey, "hotkeys"},
    {"com.korvane.lumetra.output", ActionKind::Output, "outputs"},
    {"com.example.other", ActionKind::Other, nullptr},
};

// One plugin for the whole run, linked to a manager that never connects, so that every command
// it sends is built and then dropped.
LumetraPlugin& Plugin() {
    static LumetraPlugin* const plugin = [] {
        auto* created = new LumetraPlugin();
        new ESDConnectionManager(1, "fuzz", "registerPlugin", created);
        return created;
    }();
    return *plugin;
}

// The name the key must have afterwards: the first listed one when the answer is well formed and
// does not list the current name, the current one in every other case.
std::string ExpectedBinding(const std::string& text, const char* member, bool autoSelect, const std::string& current) {
    if (member == nullptr || !autoSelect || !JsonNestingWithin(text)) return current;
    const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains(member)) return current;
    const nlohmann::json& list = answer[member];
    if (!list.is_array() || list.empty()) return current;
    for (const nlohmann::json& name : list) {
        if (!name.is_string()) return current;
    }
    for (const nlohmann::json& name : list) {
        if (name == current) return current;
    }
    return list.front().get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Kind& kind = kKinds[data[0] % 4];
    const bool autoSelect = (data[0] & 4) != 0;
    const std::string current = (data[0] & 8) != 0 ? "Intro" : "";
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    static const std::filesystem::path output = folder / ("lumetra-fuzz-output-" + std::to_string(getpid()) + ".lua");
    static const std::filesystem::path takenScript = folder / "lumetra-fuzz-taken-script.lua";
    std::ofstream(output, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

    LumetraPlugin& plugin = Plugin();
    const std::string context = "fuzzed-key";
    // Only keys on a device are ever rebound: this one appears with its current binding.
    plugin.WillAppear(kind.action, context, {{"settings", {{"lm_object_name", current}}}}, "fuzz-device");
    int callbacks = 0;
    WaitForScriptOutput({takenScript, output, [&](const nlohmann::json& result) {
                             ++callbacks;
                             plugin.ReceiveObjectList(kind.action, context, autoSelect, result);
                         }});

    Require(callbacks == 1);
    Require(!std::filesystem::exists(output));
    if (kind.kind != ActionKind::Other) {
        Require(plugin.LookupObjectName(kind.kind, context) == ExpectedBinding(text, kind.member, autoSelect, current));
    }
    return 0;
}
