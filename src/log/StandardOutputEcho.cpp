#include "log/StandardOutputEcho.h"

#include <algorithm>
#include <utility>

#include "log/PluginLog.h"

#ifdef _WIN32
#include <cstdio>
#else
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

// A pipe takes a write of up to 4096 bytes whole or not at all, so a process that ends while the
// writer waits on a full pipe leaves no half line behind.
constexpr std::size_t kBatchBytes = 4096;
constexpr std::size_t kQueuedBytes = 64 * 1024;

#ifdef _WIN32
void WriteToStandardOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
#else
void WriteToStandardOutput(const std::string& text) {
    // A host that closed its end must not end the plugin with SIGPIPE: blocked on this thread
    // only, the write fails with EPIPE instead and the lines are lost.
    static thread_local bool signalBlocked = false;
    if (!signalBlocked) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        signalBlocked = true;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
#endif

void WriteLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    WriteToStandardOutput(text);
}

}  // namespace

StandardOutputEcho::StandardOutputEcho(AsyncLineWriter::Sink sink, std::size_t capacityBytes, Report report,
                                       std::chrono::milliseconds minimumGap, std::chrono::milliseconds longBurstGap)
    : writer(std::move(sink), capacityBytes, kBatchBytes),
      report(std::move(report)),
      minimumGap(minimumGap),
      longBurstGap(longBurstGap) {}

StandardOutputEcho& StandardOutputEcho::Process() {
    static StandardOutputEcho* const echo =
        new StandardOutputEcho(WriteLines, kQueuedBytes, [](const std::string& cause) { plugin_log::Warning(cause); });
    return *echo;
}

void StandardOutputEcho::Echo(const std::string& line) {
    const bool accepted = writer.Push(line);
    if (writer.Dropped() != reported.load(std::memory_order_relaxed)) ReportDrops(accepted);
}

void StandardOutputEcho::ReportDrops(bool accepted) {
    std::lock_guard<std::mutex> lock(reportMutex);
    const auto now = std::chrono::steady_clock::now();
    if (!inBurst) {
        inBurst = true;
        burstReported = false;
        burstStart = now;
    }
    const std::uint64_t dropped = writer.Dropped();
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
    const bool done = writer.Flush(bound);
    std::lock_guard<std::mutex> lock(reportMutex);
    ReportDropsLocked(writer.Dropped(), std::chrono::steady_clock::now());
    return done;
}
