/*
 * Wraps an spdlog async logger whose single pool thread writes entries to the given sinks and to a
 * FlushMark sink. Post reports whether the bounded queue pushed out an older entry. Flush posts a
 * numbered trace entry and waits until FlushMark has seen it.
 */
#include "log/QueuedLogger.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>

// The flush marks are trace entries numbered in their text; the other sinks never see trace, and
// as the one thread takes entries in order, a mark seen is everything before it written.
class QueuedLogger::FlushMark final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    bool WaitFor(std::uint64_t number, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(mutex);
        // The test is seen >= number, so a later mark also releases an earlier waiter. If the mark
        // itself is pushed out of a full queue, the wait lasts until bound or a later mark.
        return reached.wait_for(lock, bound, [&] { return seen >= number; });
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level != spdlog::level::trace) return;
        const std::uint64_t number = std::stoull(std::string(msg.payload.data(), msg.payload.size()));
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen = std::max(seen, number);
        }
        reached.notify_all();
    }
    void flush_() override {}

private:
    std::mutex mutex;
    std::condition_variable reached;
    std::uint64_t seen = 0;
};

QueuedLogger::QueuedLogger(std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks, std::size_t capacity,
                           std::function<void()> onThreadStart)
    : mark(std::make_shared<FlushMark>()),
      pool(std::make_shared<spdlog::details::thread_pool>(capacity, 1, std::move(onThreadStart))) {
    // Each given sink is raised to at least info, which keeps the trace marks out of them.
    for (const auto& sink : sinks) sink->set_level(std::max(sink->level(), spdlog::level::info));
    sinks.push_back(mark);
    logger = std::make_shared<spdlog::async_logger>("", sinks.begin(), sinks.end(), pool,
                                                    spdlog::async_overflow_policy::overrun_oldest);
    logger->set_level(spdlog::level::trace);
    // Every entry at info or above is flushed to the sinks once it is written.
    logger->flush_on(spdlog::level::info);
    // A line that cannot be written is lost, silently: nothing goes to standard error.
    logger->set_error_handler([](const std::string&) {});
}

QueuedLogger::~QueuedLogger() = default;

bool QueuedLogger::Post(spdlog::level::level_enum level, const std::string& text) {
    const std::size_t before = pool->overrun_counter();
    logger->log(level, spdlog::string_view_t(text.data(), text.size()));
    // True when the overrun counter did not move during the call.
    return pool->overrun_counter() == before;
}

std::uint64_t QueuedLogger::Dropped() const { return pool->overrun_counter(); }

bool QueuedLogger::Flush(std::chrono::milliseconds bound) {
    const std::uint64_t number = ++flushes;
    logger->log(spdlog::level::trace, std::to_string(number));
    return mark->WaitFor(number, bound);
}
