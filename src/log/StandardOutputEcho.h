#pragma once
// The echo of text pieces on standard output, one per line, through a writer thread: a host that
// does not read the plugin's standard output costs lines, never a blocked caller. Dropped lines
// are counted and reported (to the log, in the process-wide echo) once per burst.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "log/QueuedLogger.h"

class StandardOutputEcho {
public:
    using Report = std::function<void(const std::string& cause)>;

    // Longest line echoed; a longer one is dropped, as the pipe takes a write of 4096 bytes whole.
    static constexpr std::size_t kLongestLine = 4000;

    // `output` writes the lines; at most `capacity` wait for it, and when one more comes the
    // oldest goes. `report` hears "standard output not read: N lines dropped". A burst of drops is
    // reported when it ends, or once it has lasted `minimumGap` and then every `longBurstGap`
    // while it goes on; never sooner than `minimumGap` after a report.
    StandardOutputEcho(std::shared_ptr<spdlog::sinks::sink> output, std::size_t capacity, Report report,
                       std::chrono::milliseconds minimumGap = std::chrono::seconds(10),
                       std::chrono::milliseconds longBurstGap = std::chrono::seconds(60));

    // The process-wide echo onto standard output, reporting to the plugin's log. Never
    // destroyed: its thread may be blocked in a write until the process ends.
    static StandardOutputEcho& Process();

    // Queues `line` (a line end follows it); never blocks.
    void Echo(const std::string& line);

    // Gives the queued lines up to `bound` to go out, then reports lines dropped and not yet
    // reported. Says whether everything went out.
    bool Flush(std::chrono::milliseconds bound);

private:
    std::uint64_t Dropped() const { return queue.Dropped() + tooLong.load(std::memory_order_relaxed); }
    void ReportDrops(bool accepted);
    void ReportDropsLocked(std::uint64_t dropped, std::chrono::steady_clock::time_point now);

    QueuedLogger queue;
    std::atomic<std::uint64_t> tooLong{0};
    const Report report;
    const std::chrono::milliseconds minimumGap;
    const std::chrono::milliseconds longBurstGap;
    std::mutex reportMutex;
    std::atomic<std::uint64_t> reported{0};
    std::chrono::steady_clock::time_point lastReport{};
    std::chrono::steady_clock::time_point burstStart{};
    bool inBurst = false;
    bool burstReported = false;
};
