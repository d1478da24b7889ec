#pragma once
// The plugin on a loop that the test runs by hand: a real bridge with its worker and reader, a
// scripted desktop with a stand-in Lumetra, and every message the plugin sends written down.
// The test moves the clock itself and runs the loop until everything it caused has been handed
// on: no sleeps, no polling.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/LumetraBridge.h"
#include "plugin/LumetraPlugin.h"
#include "support/FakeDesktop.h"
#include "support/FakeLumetra.h"
#include "support/ManualLoop.h"
#include "support/RecordingOutbound.h"
#include "support/TestFolders.h"

namespace plugin_test {

using namespace std::chrono_literals;
using nlohmann::json;
using Events = std::vector<std::string>;

inline constexpr const char* kScene = "com.korvane.lumetra.scene";
inline constexpr const char* kHotkey = "com.korvane.lumetra.hotkey";
inline constexpr const char* kOutput = "com.korvane.lumetra.output";
inline constexpr const char* kOther = "com.example.other";

inline json Settings(const std::string& name) { return {{"settings", {{"lm_object_name", name}}}}; }

inline json SettingsWith(const std::string& name, const json& options) {
    json payload = Settings(name);
    payload["settings"].update(options);
    return payload;
}

inline json DialAppearance(const std::string& name, const json& options = json::object()) {
    json payload = SettingsWith(name, options);
    payload["controller"] = "Encoder";
    payload["coordinates"] = {{"column", 0}, {"row", 0}};
    return payload;
}

// The strips among `messages`, as "title|value".
inline Events Strips(const std::vector<json>& messages) {
    Events strips;
    for (const json& m : messages) {
        if (m["event"] == "setFeedback") {
            strips.push_back(m["payload"]["title"].get<std::string>() + "|" + m["payload"]["value"].get<std::string>());
        }
    }
    return strips;
}

class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        folders.WriteTemplate("switch_to_scene.lua", "lumetra.switch_scene(\"OBJECT_NAME\")");
        folders.WriteTemplate("activate_hotkey.lua", "lumetra.set_hotkey(\"OBJECT_NAME\", \"PRESS\" == \"true\")");
        folders.WriteTemplate("toggle_output.lua", "lumetra.set_output(\"OBJECT_NAME\", \"ENABLED_STATE\" == \"true\")");
        folders.WriteTemplate("get_objects.lua", "write_objects(\"OUTPUT_FILE\")");
        desktop.ShowLumetra("Elsewhere - Lumetra");
        Start();
    }

    void TearDown() override { Stop(); }

    // The plugin made anew; what it asks of Lumetra as it starts (its lists, the look they bring)
    // is done when this returns.
    void Start(const Timing& timing = {}) {
        bridge = std::make_unique<LumetraBridge>(desktop, folders.Plugin(), timing, folders.Temp());
        loop.SetSettle([this](std::chrono::milliseconds bound) { return bridge->WaitIdle(bound); });
        plugin = std::make_unique<LumetraPlugin>(*bridge, outbound, loop, DeckWords{}, timing);
        Run();
    }

    void Stop() {
        plugin.reset();  // stops the bridge, whose threads post to the loop
        bridge.reset();
        loop.SetSettle(nullptr);
    }

    // Runs the loop until the plugin and the bridge have done all they were asked.
    void Run() { ASSERT_TRUE(loop.RunUntilIdle()) << "the bridge did not settle"; }
    // Moves the clock on, with every timer due on the way.
    void Advance(std::chrono::milliseconds span) { ASSERT_TRUE(loop.Advance(span)) << "the bridge did not settle"; }

    // The reader looks at the desktop now, as after the watcher's report, and the plugin shows it.
    void Look() {
        bridge->Look();
        Run();
    }
    void ShowLumetra(const std::string& title) {
        desktop.ShowLumetra(title);
        Look();
    }

    std::vector<std::string> TakeScripts() {
        Run();
        return lumetra.TakeScripts();
    }

    // Every message sent so far for `context`, as JSON, optionally only of one event.
    std::vector<json> SentFor(const std::string& context, const std::string& event = "") {
        Run();
        std::vector<json> found;
        for (const std::string& text : outbound.Messages()) {
            json message = json::parse(text);
            if (message.value("context", "") != context) continue;
            if (!event.empty() && message["event"] != event) continue;
            found.push_back(message);
        }
        return found;
    }

    // The events sent for `context`, in words.
    Events EventsFor(const std::string& context) {
        Events events;
        for (const json& message : SentFor(context)) {
            if (message["event"] == "setState") {
                events.push_back("setState " + message["payload"]["state"].dump());
            } else if (message["event"] == "setTitle") {
                events.push_back("setTitle " + message["payload"]["title"].get<std::string>());
            } else if (message["event"] == "sendToPropertyInspector") {
                events.push_back("inspector " + message["payload"].dump());
            } else if (message["event"] == "setSettings") {
                events.push_back("setSettings " + message["payload"].dump());
            } else {
                events.push_back(message["event"].get<std::string>());
            }
        }
        return events;
    }

    int LastState(const std::string& context) {
        const auto states = SentFor(context, "setState");
        return states.empty() ? -1 : states.back()["payload"]["state"].get<int>();
    }

    std::string LastTitle(const std::string& context) {
        const auto titles = SentFor(context, "setTitle");
        return titles.empty() ? std::string("(none)") : titles.back()["payload"]["title"].get<std::string>();
    }

    FakeDesktop desktop;
    TestFolders folders;
    FakeLumetra lumetra{desktop};
    RecordingOutbound outbound;
    ManualLoop loop;
    std::unique_ptr<LumetraBridge> bridge;
    std::unique_ptr<LumetraPlugin> plugin;
};

}  // namespace plugin_test
