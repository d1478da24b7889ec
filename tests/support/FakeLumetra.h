#pragma once
// A Lumetra for the plugin's tests that lives in a FakeDesktop: it takes every script at once,
// answers object-list scripts with its objects, and keeps the text of every other script it ran.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/FakeDesktop.h"
#include "support/TestFolders.h"

class FakeLumetra {
public:
    explicit FakeLumetra(FakeDesktop& desktop) : desktop(desktop) {
        desktop.SetOnCopyData([this](const FakeDesktop::CopyData& record) { Take(record.bytes); });
    }
    ~FakeLumetra() { desktop.SetOnCopyData(nullptr); }

    void SetObjects(nlohmann::json value) {
        std::lock_guard<std::mutex> lock(mutex);
        objects = std::move(value);
    }
    std::vector<std::string> TakeScripts() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(scripts, {});
    }
    // List requests are answered only after `delay`, so that one can be caught in flight.
    void SetListDelay(std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(mutex);
        listDelay = delay;
    }
    int ListRequests() {
        std::lock_guard<std::mutex> lock(mutex);
        return listRequests;
    }

private:
    void Take(const std::string& path) {
        const std::string script = test_folders::ReadFile(path);
        const std::string marker = "write_objects(\"";
        std::chrono::milliseconds delay;
        {
            std::lock_guard<std::mutex> lock(mutex);
            delay = listDelay;
            if (script.rfind(marker, 0) == 0) ++listRequests;
        }
        if (script.rfind(marker, 0) == 0) std::this_thread::sleep_for(delay);
        std::lock_guard<std::mutex> lock(mutex);
        if (script.rfind(marker, 0) == 0) {
            const auto start = marker.size();
            test_folders::WriteFile(script.substr(start, script.find('"', start) - start), objects.dump());
        } else {
            scripts.push_back(script);
        }
        std::filesystem::remove(path);
    }

    FakeDesktop& desktop;
    std::mutex mutex;
    nlohmann::json objects = {{"scenes", {"Intro", "Live"}}, {"hotkeys", {"Mute"}}, {"outputs", {"Stream", "Record"}}};
    std::vector<std::string> scripts;
    std::chrono::milliseconds listDelay{0};
    int listRequests = 0;
};

