/*
 * Polls the engine on a worker thread for as long as the poller lives and copies the title, hang
 * switch and answer settings into the window. Each round is one get_state request followed by a
 * pause of kPollInterval. The destructor stops the worker and shuts the engine connection so that
 * a blocking request returns. When the engine is gone or a reply is malformed, the window is
 * unhung and closed.
 */
#include "StatePoller.h"

#include <chrono>
#include <iostream>

namespace {

constexpr std::chrono::milliseconds kPollInterval(50);

}  // namespace

StatePoller::StatePoller(EngineConnection& engine, StandInWindow& window) : engine(engine), window(window) {
    worker.Start([this] { Run(); });
}

// A request in progress ends when the engine's connection shuts down.
StatePoller::~StatePoller() {
    worker.Stop([this] { engine.Shutdown(); });
}

void StatePoller::Run() noexcept {
    try {
        for (;;) {
            const nlohmann::json state = engine.Request({{"cmd", "get_state"}});
            // at() and get() throw nlohmann exceptions, which derive from std::exception, when a
            // member is missing or has the wrong type, so a malformed reply ends the loop through
            // the generic handler.
            window.PostTitle(state.at("title").get<std::string>());
            const nlohmann::json& behaviour = state.at("behaviour");
            window.SetHung(behaviour.at("hang").get<bool>());
            window.SetAnswer(behaviour.at("answer_ms").get<int>(), behaviour.at("take_scripts").get<bool>());
            StoppableWorker::Lock lock = worker.Hold();
            // This return leaves Run without clearing hang or closing the window; only the catch
            // paths fall through to the lines below.
            if (!worker.Pause(lock, kPollInterval)) return;
        }
    } catch (const EngineGone&) {
    } catch (const std::exception& error) {
        std::cerr << "lumetra-sim-win32: state poll failed: " << error.what() << std::endl;
    }
    // The hang is cleared first because a hung window thread sits inside its procedure and would
    // never handle the posted close.
    window.SetHung(false);
    window.PostClose();
}
