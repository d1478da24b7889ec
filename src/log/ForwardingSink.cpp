#include "log/ForwardingSink.h"

#include <utility>

#include "log/LogLine.h"

namespace {

thread_local bool forwarding = false;

}  // namespace

ForwardingSink::ForwardingSink() {
    set_level(spdlog::level::warn);
    set_formatter(plugin_log::ForwardedLineFormatter());
}

void ForwardingSink::SetForwarder(Forwarder replacement) {
    // The sink's own lock, which is held while a line is handed over.
    std::lock_guard<std::mutex> lock(mutex_);
    forwarder = std::move(replacement);
}

bool ForwardingSink::InsideForwarder() { return forwarding; }

void ForwardingSink::sink_it_(const spdlog::details::log_msg& msg) {
    if (!forwarder) return;
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    forwarding = true;
    try {
        forwarder(std::string(line.data(), line.size()));
    } catch (...) {
        // The application's log is a copy; the plugin's own file has the line.
    }
    forwarding = false;
}
