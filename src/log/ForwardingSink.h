#pragma once
// Hands the log's warnings and errors ("WARNING cause") to a forwarder, which gives them to the
// Stream Deck application's own log.

#include <functional>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

class ForwardingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    using Forwarder = std::function<void(const std::string& line)>;

    ForwardingSink();

    // Once this has returned, the forwarder it replaced is not running and is never called again.
    void SetForwarder(Forwarder forwarder);

    // Whether the calling thread is inside the forwarder, whose own log entries would come back.
    static bool InsideForwarder();

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    Forwarder forwarder;
};
