#pragma once
// The Lumetra stand-in's window served by a thread of its own, keeping every record it takes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LumetraWindow.h"

struct CopyDataRecord {
    std::uintptr_t dwData;
    std::string bytes;
    bool operator==(const CopyDataRecord& other) const {
        return dwData == other.dwData && bytes == other.bytes;
    }
    bool operator<(const CopyDataRecord& other) const {
        return dwData != other.dwData ? dwData < other.dwData : bytes < other.bytes;
    }
};

class CopyDataReceiver {
public:
    // The window exists from here on, but takes nothing until Start: a hung application.
    explicit CopyDataReceiver(std::chrono::milliseconds callbackTime = std::chrono::milliseconds(0));
    ~CopyDataReceiver();
    CopyDataReceiver(const CopyDataReceiver&) = delete;
    CopyDataReceiver& operator=(const CopyDataReceiver&) = delete;

    void Start();
    std::uintptr_t Handle() const { return window.Handle(); }
    std::vector<CopyDataRecord> Records();
    // Set once a callback has returned, just before the record is acknowledged.
    std::atomic<int> callbacksReturned{0};
    // What the window answers each record it takes: yes (true) unless told otherwise.
    std::atomic<bool> answersYes{true};

private:
    void Serve() noexcept;

    LumetraWindow window;
    std::chrono::milliseconds callbackTime;
    int wakeFds[2] = {-1, -1};
    std::thread server;
    std::mutex mutex;
    std::vector<CopyDataRecord> records;
};
