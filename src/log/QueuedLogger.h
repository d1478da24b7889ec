#pragma once
// An spdlog logger with a queue and a writing thread of its own. Posting never waits: a full queue
// gives up its oldest entry, and the loss is counted. What the sinks throw stays on the thread,
// and a flush waits no longer than it is told.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/fwd.h>

namespace spdlog {
class async_logger;
namespace details {
class thread_pool;
}
}  // namespace spdlog

class QueuedLogger {
public:
    // `capacity` entries wait at most. The sinks see info and above, each line flushed as it is
    // written, on a thread that first runs `onThreadStart`. Throws std::system_error when the
    // thread cannot be created.
    QueuedLogger(std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks, std::size_t capacity,
                 std::function<void()> onThreadStart = [] {});

    // Waits for the queue to be written, sinks that block included, so loggers behind a sink that
    // may block for good are meant to live as long as the process.
    ~QueuedLogger();
    QueuedLogger(const QueuedLogger&) = delete;
    QueuedLogger& operator=(const QueuedLogger&) = delete;

    // Queues `text`; false when an older entry had to go to make room.
    bool Post(spdlog::level::level_enum level, const std::string& text);

    // Entries that went to make room, since the logger was made.
    std::uint64_t Dropped() const;

    // Waits until everything posted so far has been through the sinks, or `bound` has passed;
    // says which. The flush takes a place in the queue: when the queue is full, the oldest
    // entry goes.
    bool Flush(std::chrono::milliseconds bound);

private:
    class FlushMark;

    std::shared_ptr<FlushMark> mark;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;
    std::atomic<std::uint64_t> flushes{0};
};
