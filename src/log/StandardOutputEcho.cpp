#include "log/StandardOutputEcho.h"

#include <algorithm>
#include <utility>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "log/PluginLog.h"

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#endif

namespace {

// Enough for a few hundred output names read at once while the host is slow to read.
constexpr std::size_t kQueuedLines = 1024;

// A host that closed its end must not end the plugin with SIGPIPE: blocked on the writing thread
// only, a write fails with EPIPE instead and the lines are lost.
void BlockBrokenPipeSignal() {
#ifndef _WIN32
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
#endif
}

// Every line by itself, written and flushed at once (the platform's line end).
std::shared_ptr<spdlog::sinks::sink> StandardOutput() {
    auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v"));
    return sink;
}

}  // namespace

StandardOutputEcho::StandardOutputEcho(std::shared_ptr<spdlog::sinks::sink> output, std::size_t capacity,
                                       Report report, std::chrono::milliseconds minimumGap,
                                       std::chrono::milliseconds longBurstGap)
    : queue({std::move(output)}, capacity, BlockBrokenPipeSignal),
      report(std::move(report)),
      minimumGap(minimumGap),
      longBurstGap(longBurstGap) {}

StandardOutputEcho& StandardOutputEcho::Process() {
    static StandardOutputEcho* const echo = new StandardOutputEcho(
        StandardOutput(), kQueuedLines, [](const std::string& cause) { plugin_log::Warning(cause); });
    return *echo;
}

void StandardOutputEcho::Echo(const std::string& line) {
    bool accepted = false;
    if (line.size() <= kLongestLine) {
        accepted = queue.Post(spdlog::level::info, line);
    } else {
        tooLong.fetch_add(1, std::memory_order_relaxed);
    }
    if (Dropped() != reported.load(std::memory_order_relaxed)) ReportDrops(accepted);
}

void StandardOutputEcho::ReportDrops(bool accepted) {
    std::lock_guard<std::mutex> lock(reportMutex);
    const auto now = std::chrono::steady_clock::now();
    if (!inBurst) {
        inBurst = true;
        burstReported = false;
        burstStart = now;
    }
    const std::uint64_t dropped = Dropped();
    const bool neverReported = lastReport == std::chrono::steady_clock::time_point{};
    const auto pace = burstReported ? longBurstGap : minimumGap;
    if (accepted ? neverReported || now - lastReport >= minimumGap : now - std::max(lastReport, burstStart) >= pace) {
        ReportDropsLocked(dropped, now);
        burstReported = true;
    }
    if (accepted) inBurst = false;
}

void StandardOutputEcho::ReportDropsLocked(std::uint64_t dropped, std::chrono::steady_clock::time_point now) {
    const std::uint64_t count = dropped - reported.load();
    if (count == 0) return;
    reported.store(dropped);
    lastReport = now;
    try {
        report("standard output not read: " + std::to_string(count) + (count == 1 ? " line dropped" : " lines dropped"));
    } catch (...) {
        // Reporting is a courtesy; the echo goes on.
    }
}

bool StandardOutputEcho::Flush(std::chrono::milliseconds bound) {
    const bool done = queue.Flush(bound);
    std::lock_guard<std::mutex> lock(reportMutex);
    ReportDropsLocked(Dropped(), std::chrono::steady_clock::now());
    return done;
}
