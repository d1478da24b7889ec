#pragma once
// The event loop on an asio io_context: the link's socket and the plugin's tasks and timers share
// its one thread. A task or timer that throws is logged and the loop goes on.

#include <asio/io_context.hpp>

#include "streamdeck/EventLoop.h"

class AsioEventLoop final : public EventLoop {
public:
    AsioEventLoop() = default;
    AsioEventLoop(const AsioEventLoop&) = delete;
    AsioEventLoop& operator=(const AsioEventLoop&) = delete;

    void Post(std::function<void()> task) override;
    Clock::time_point Now() const override;
    std::unique_ptr<LoopTimer> NewTimer() override;

    // What the link runs and stops.
    asio::io_context& Context() { return context; }

private:
    asio::io_context context;
};
