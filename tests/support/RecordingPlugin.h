/*
 * Every event override forwards its name and arguments to one variadic Record. Record formats them
 * as a line such as KeyDown(action|context|payload|device) and appends it to calls under the
 * mutex. It then throws std::runtime_error if any argument equals throwForContext. JSON payloads
 * and device info are recorded as their dump() text, so tests compare against compact serialized
 * JSON.
 */
#pragma once
// A plugin that writes down every call it gets, one line per call, and can be told to throw.

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "streamdeck/ESDBasePlugin.h"

class RecordingPlugin : public ESDBasePlugin {
public:
    void KeyDown(const std::string& a, const std::string& c, const nlohmann::json& p, const std::string& d) override {
        Record("KeyDown", a, c, p.dump(), d);
    }
    void KeyUp(const std::string& a, const std::string& c, const nlohmann::json& p, const std::string& d) override {
        Record("KeyUp", a, c, p.dump(), d);
    }
    void WillAppear(const std::string& a, const std::string& c, const nlohmann::json& p,
                    const std::string& d) override {
        Record("WillAppear", a, c, p.dump(), d);
    }
    void WillDisappear(const std::string& a, const std::string& c, const nlohmann::json& p,
                       const std::string& d) override {
        Record("WillDisappear", a, c, p.dump(), d);
    }
    void DeviceDidConnect(const std::string& d, const nlohmann::json& info) override {
        Record("DeviceDidConnect", d, info.dump());
    }
    void DeviceDidDisconnect(const std::string& d) override { Record("DeviceDidDisconnect", d); }
    void PropertyInspectorDidAppear(const std::string& a, const std::string& c, const std::string& d) override {
        Record("PropertyInspectorDidAppear", a, c, d);
    }
    void PropertyInspectorDidDisappear(const std::string& a, const std::string& c, const std::string& d) override {
        Record("PropertyInspectorDidDisappear", a, c, d);
    }
    void DidReceiveSettings(const std::string& a, const std::string& c, const nlohmann::json& p,
                            const std::string& d) override {
        Record("DidReceiveSettings", a, c, p.dump(), d);
    }
    void SendToPlugin(const std::string& a, const std::string& c, const nlohmann::json& p,
                      const std::string& d) override {
        Record("SendToPlugin", a, c, p.dump(), d);
    }
    void DialRotate(const std::string& a, const std::string& c, const nlohmann::json& p,
                    const std::string& d) override {
        Record("DialRotate", a, c, p.dump(), d);
    }
    void DialDown(const std::string& a, const std::string& c, const nlohmann::json& p, const std::string& d) override {
        Record("DialDown", a, c, p.dump(), d);
    }
    void DialUp(const std::string& a, const std::string& c, const nlohmann::json& p, const std::string& d) override {
        Record("DialUp", a, c, p.dump(), d);
    }
    void TouchTap(const std::string& a, const std::string& c, const nlohmann::json& p, const std::string& d) override {
        Record("TouchTap", a, c, p.dump(), d);
    }

    // Returns a copy made under the lock, so a test can read it while plugin calls still run on
    // another thread.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    // Operations whose context equals this throw after recording.
    std::string throwForContext = "\x01never";

private:
    template <typename... Args>
    void Record(const std::string& name, const Args&... args) {
        std::string line = name + "(";
        // The comma fold runs left to right: the first argument is appended bare and every later
        // one after a '|', so Record("DialUp", "a", "c", "{}", "d") yields "DialUp(a|c|{}|d)".
        bool first = true;
        ((line += (first ? "" : "|") + args, first = false), ...);
        line += ")";
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(line);
        }
        // Every argument is compared, not just the context, so an action, device or payload text
        // equal to throwForContext throws too. The check comes after the line is recorded, so a
        // call that throws still appears in Calls().
        bool shouldThrow = false;
        ((shouldThrow = shouldThrow || args == throwForContext), ...);
        if (shouldThrow) throw std::runtime_error("operation failed");
    }

    std::mutex mutex;
    std::vector<std::string> calls;
};
