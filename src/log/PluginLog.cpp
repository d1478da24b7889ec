#include "log/PluginLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include <spdlog/details/os.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include "log/ForwardingSink.h"
#include "log/LogLine.h"
#include "log/QueuedLogger.h"

namespace plugin_log {
namespace {

constexpr std::size_t kFileBytes = 1024 * 1024;
constexpr std::size_t kEarlierFiles = 9;
constexpr std::size_t kQueuedEntries = 256;

struct Log {
    explicit Log(std::vector<spdlog::sink_ptr> sinks) : queue(std::move(sinks), kQueuedEntries) {}
    QueuedLogger queue;
    std::atomic<std::uint64_t> reportedDrops{0};
};

std::mutex logMutex;
std::shared_ptr<Log> currentLog;

// One for the process, as the forwarder is set apart from the log's start.
const std::shared_ptr<ForwardingSink>& Forwarding() {
    static const std::shared_ptr<ForwardingSink> sink = std::make_shared<ForwardingSink>();
    return sink;
}

std::shared_ptr<Log> CurrentLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    return currentLog;
}

spdlog::level::level_enum LevelOf(Level level) {
    switch (level) {
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Info:
            break;
    }
    return spdlog::level::info;
}

void Post(Log& log, Level level, const std::string& cause) {
    if (!log.queue.Post(LevelOf(level), ReadableCause(cause))) return;
    // An entry that went in without pushing an older one out says how many were pushed out.
    std::uint64_t reported = log.reportedDrops.load();
    const std::uint64_t dropped = log.queue.Dropped();
    if (dropped == reported || !log.reportedDrops.compare_exchange_strong(reported, dropped)) return;
    log.queue.Post(spdlog::level::warn,
                   "log not written fast enough: " + std::to_string(dropped - reported) + " entries dropped");
}

// Makes the folder and starts a new file, the earlier runs' files shifted by one; null when the
// folder or the file cannot be made.
spdlog::sink_ptr OpenFile(const std::filesystem::path& folder) {
    try {
        auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (folder / "com.korvane.lumetra.log").native(), kFileBytes, kEarlierFiles, true);
        file->set_formatter(FileLineFormatter());
        return file;
    } catch (const spdlog::spdlog_ex&) {
        return nullptr;
    }
}

}  // namespace

void Start(const std::filesystem::path& folder) {
    // The earlier log ends first: Windows renames no file that is still open. Its thread ends
    // here, outside the lock its sinks may need.
    std::shared_ptr<Log> log;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        std::swap(currentLog, log);
    }
    log.reset();
    // Without a file the warnings still reach the application's log.
    std::vector<spdlog::sink_ptr> sinks;
    if (spdlog::sink_ptr file = OpenFile(folder)) sinks.push_back(std::move(file));
    sinks.push_back(Forwarding());
    try {
        log = std::make_shared<Log>(std::move(sinks));
    } catch (...) {
        return;  // No thread, no log.
    }
    {
        std::lock_guard<std::mutex> lock(logMutex);
        currentLog = std::move(log);
    }
    Info("started: version " LUMETRA_PLUGIN_VERSION ", process id " + std::to_string(spdlog::details::os::pid()));
}

void SetForwarder(std::function<void(const std::string& line)> forwarder) {
    Forwarding()->SetForwarder(std::move(forwarder));
}

void Write(Level level, const std::string& cause) {
    if (ForwardingSink::InsideForwarder()) return;
    try {
        const std::shared_ptr<Log> log = CurrentLog();
        if (log) Post(*log, level, cause);
    } catch (...) {
        // Out of memory while formatting: the entry is lost, the caller goes on.
    }
}

bool Flush(std::chrono::milliseconds bound) {
    const std::shared_ptr<Log> log = CurrentLog();
    return !log || log->queue.Flush(bound);
}

}  // namespace plugin_log
