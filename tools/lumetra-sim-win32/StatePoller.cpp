#include "StatePoller.h"

#include <chrono>
#include <iostream>

namespace {

constexpr std::chrono::milliseconds kPollInterval(50);

}  // namespace

StatePoller::StatePoller(EngineConnection& engine, StandInWindow& window)
    : engine(engine), window(window), thread(&StatePoller::Run, this) {}

StatePoller::~StatePoller() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    engine.Shutdown();
    thread.join();
}

void StatePoller::Run() noexcept {
    try {
        for (;;) {
            const nlohmann::json state = engine.Request({{"cmd", "get_state"}});
            window.PostTitle(state.at("title").get<std::string>());
            window.SetHung(state.at("behaviour").at("hang").get<bool>());
            std::unique_lock<std::mutex> lock(mutex);
            if (wake.wait_for(lock, kPollInterval, [this] { return stopping; })) return;
        }
    } catch (const EngineGone&) {
    } catch (const std::exception& error) {
        std::cerr << "lumetra-sim-win32: state poll failed: " << error.what() << std::endl;
    }
    window.SetHung(false);
    window.PostClose();
}
