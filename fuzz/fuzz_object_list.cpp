// Lumetra's answer to the object-list script, as the plugin meets it: a file in the temporary
// folder, read by the bridge's look for the answer and handed to the plugin. Whatever the file
// holds, the plugin does not fall over, the file is gone afterwards, and a key is rebound only to
// the first listed name, and only when its own name is not listed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "bridge/LumetraBridge.h"
#include "bridge/ScriptOutput.h"
#include "platform/Desktop.h"
#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/AsioEventLoop.h"
#include "streamdeck/ESDConnectionManager.h"
#include "text/BoundedJson.h"
#include "thread/Timing.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

struct Kind {
    const char* action;
    ActionKind kind;
};

const Kind kKinds[] = {
    {"com.korvane.lumetra.scene", ActionKind::Scene},
    {"com.korvane.lumetra.hotkey", ActionKind::Hotkey},
    {"com.korvane.lumetra.output", ActionKind::Output},
    {"com.example.other", ActionKind::Other},
};

// One plugin for the whole run, built as the plugin process builds it: on a desktop without
// windows (so it never asks for a list on its own), linked to a manager that never connects, so
// that every command it sends is built and then dropped, on a loop that never runs (every call
// below is made on this thread, which owns the plugin). Never destroyed: its threads run until the
// process ends.
struct PluginParts {
    const Timing timing{};
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    LumetraBridge bridge{*desktop, {}, timing};  // no templates: nothing is ever handed over
    AsioEventLoop loop;
    ESDConnectionManager link{loop, 1, "fuzz", "registerPlugin"};
    LumetraPlugin plugin{bridge, link, loop, {}, timing};
};

LumetraPlugin& Plugin() {
    static PluginParts* const parts = new PluginParts();
    return parts->plugin;
}

// The name the key must have afterwards, by the plugin's own list rules: what an inspector's
// auto-selection picks from a well-formed answer, the current name in every other case. The
// fuzzing is of the way there: parsing, the output file, the callback, the registry.
std::string ExpectedBinding(const std::string& text, ActionKind kind, bool autoSelect, const std::string& current) {
    if (!autoSelect) return current;
    const nlohmann::json answer = ParseBoundedJson(text, false);
    if (answer.is_discarded()) return current;
    const std::optional<std::vector<std::string>> list = ListInAnswer(kind, answer);
    if (!list) return current;
    return AutoSelection(*list, current).value_or(current);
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
    // The script is gone, taken: the first look gives the answer, whatever the file holds.
    const auto now = std::chrono::steady_clock::now();
    const std::optional<nlohmann::json> answer = LookForAnswer({takenScript, output, now}, now);
    Require(answer.has_value());
    Require(!std::filesystem::exists(output));
    plugin.ReceiveObjectList(kind.action, context, autoSelect, Delivery::Taken, *answer);
    if (kind.kind != ActionKind::Other) {
        Require(plugin.LookupObjectName(kind.kind, context) == ExpectedBinding(text, kind.kind, autoSelect, current));
    }
    return 0;
}
