#include "streamdeck/AsioEventLoop.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <exception>
#include <string>

#include "log/PluginLog.h"

namespace {

// Whatever a task throws stays on the loop: the link and every other task go on.
void RunGuarded(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("a task on the event loop failed: ") + error.what());
    } catch (...) {
        plugin_log::Warning("a task on the event loop failed: unknown exception");
    }
}

class AsioLoopTimer final : public LoopTimer {
public:
    explicit AsioLoopTimer(asio::io_context& context) : timer(context) {}
    ~AsioLoopTimer() override { Cancel(); }

    void RunAt(std::chrono::steady_clock::time_point when, std::function<void()> task) override {
        // A wait that has already run out cannot be cancelled any more: its handler would still run
        // with success, so each handler checks that it is still the timer's latest.
        const std::uint64_t generation = ++*latest;
        timer.expires_at(when);
        timer.async_wait([latest = std::weak_ptr<std::uint64_t>(latest), generation,
                          task = std::move(task)](const asio::error_code& error) {
            const std::shared_ptr<std::uint64_t> current = latest.lock();
            if (error || !current || *current != generation) return;
            RunGuarded(task);
        });
    }

    void Cancel() override {
        ++*latest;
        timer.cancel();
    }

private:
    asio::steady_timer timer;
    // Gone with the timer, so that a handler already queued finds it gone.
    std::shared_ptr<std::uint64_t> latest = std::make_shared<std::uint64_t>(0);
};

}  // namespace

void AsioEventLoop::Post(std::function<void()> task) {
    asio::post(context, [task = std::move(task)] { RunGuarded(task); });
}

EventLoop::Clock::time_point AsioEventLoop::Now() const { return Clock::now(); }

std::unique_ptr<LoopTimer> AsioEventLoop::NewTimer() { return std::make_unique<AsioLoopTimer>(context); }
