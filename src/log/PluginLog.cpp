#include "log/PluginLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "log/AsyncLineWriter.h"
#include "log/LogLine.h"
#include "log/ProcessId.h"
#include "log/RotatingLogFile.h"

namespace plugin_log {
namespace {

constexpr std::uintmax_t kFileBytes = 1024 * 1024;
constexpr int kKeptFiles = 10;
constexpr std::size_t kQueuedBytes = 256 * 1024;
constexpr std::size_t kBatchBytes = 64 * 1024;

struct Log {
    explicit Log(AsyncLineWriter::Sink sink) : writer(std::move(sink), kQueuedBytes, kBatchBytes) {}
    AsyncLineWriter writer;
    std::atomic<std::uint64_t> reportedDrops{0};
};

std::mutex logMutex;
std::shared_ptr<Log> currentLog;

std::mutex forwarderMutex;
std::function<void(const std::string&)> currentForwarder;

// Set while the forwarder runs, so that whatever it would log is dropped instead of coming back.
thread_local bool forwarding = false;

std::shared_ptr<Log> CurrentLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    return currentLog;
}

void Forward(const std::string& line) noexcept {
    try {
        // Called under the lock, so that once SetForwarder has returned the old forwarder is not
        // running any more and what it reaches may go.
        std::lock_guard<std::mutex> lock(forwarderMutex);
        if (!currentForwarder) return;
        forwarding = true;
        currentForwarder(line);
    } catch (...) {
        // The application's log is a copy; the plugin's own file has the line.
    }
    forwarding = false;
}

void WriteLines(RotatingLogFile& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    file.Append(text);
    for (const std::string& line : lines) {
        const std::string forwarded = ForwardedPart(line);
        if (!forwarded.empty()) Forward(forwarded);
    }
}

void Push(Log& log, Level level, const std::string& cause) {
    if (!log.writer.Push(FormatLogLine(std::chrono::system_clock::now(), level, cause))) return;
    // The first entry that fits again says how many did not.
    std::uint64_t reported = log.reportedDrops.load();
    const std::uint64_t dropped = log.writer.Dropped();
    if (dropped == reported || !log.reportedDrops.compare_exchange_strong(reported, dropped)) return;
    log.writer.Push(FormatLogLine(std::chrono::system_clock::now(), Level::Warning,
                                  "log not written fast enough: " + std::to_string(dropped - reported) +
                                      " entries dropped"));
}

}  // namespace

void Start(const std::filesystem::path& folder) {
    std::shared_ptr<Log> log;
    try {
        auto file = std::make_shared<RotatingLogFile>(folder, "com.korvane.lumetra", kFileBytes, kKeptFiles);
        log = std::make_shared<Log>([file](const std::vector<std::string>& lines) { WriteLines(*file, lines); });
    } catch (...) {
        return;  // No thread, no log.
    }
    {
        std::lock_guard<std::mutex> lock(logMutex);
        std::swap(currentLog, log);
    }
    log.reset();  // The earlier log's thread ends here, outside the lock its sink may need.
    Info("started: version " LUMETRA_PLUGIN_VERSION ", process id " + std::to_string(CurrentProcessId()));
}

void SetForwarder(std::function<void(const std::string& line)> forwarder) {
    std::lock_guard<std::mutex> lock(forwarderMutex);
    currentForwarder = std::move(forwarder);
}

void Write(Level level, const std::string& cause) {
    if (forwarding) return;
    try {
        const std::shared_ptr<Log> log = CurrentLog();
        if (log) Push(*log, level, cause);
    } catch (...) {
        // Out of memory while formatting: the entry is lost, the caller goes on.
    }
}

bool Flush(std::chrono::milliseconds bound) {
    const std::shared_ptr<Log> log = CurrentLog();
    return !log || log->writer.Flush(bound);
}

}  // namespace plugin_log
