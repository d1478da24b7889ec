#pragma once
// What the bridge's worker does next, as plain rules: presses go first, in the order they were
// made; a press that waited past its bound is given up, never handed over late; every waiter for
// Lumetra's object lists is served by one exchange, and only one exchange is under way at a time.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/Delivery.h"
#include "bridge/ScriptTemplate.h"

// A filled template for Lumetra's window, as a press decided it.
struct PressJob {
    const char* templateName = nullptr;
    Placeholders values;
    std::uintptr_t window = 0;  // the window the press was decided on (AppWindowInfo::window)
    std::chrono::steady_clock::time_point madeAt;
    // How long it may wait from `madeAt`; zero: Timing::pressBound.
    std::chrono::milliseconds bound{0};
    std::function<void(Delivery)> onDone;  // called once, on the worker's thread
};

// Receives what became of the object-list script and Lumetra's answer (JSON null when none came).
using ListAnswer = std::function<void(Delivery delivery, const nlohmann::json& answer)>;

struct ListWaiter {
    std::string name;
    ListAnswer onAnswer;
    // Only keeping lists fresh: not worth another script while Lumetra still holds one it was
    // given for an exchange given up.
    bool background = false;
};

class WorkQueue {
public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        enum Kind { Nothing, Press, GiveUpPress, StartExchange } kind = Nothing;
        PressJob press;                   // Press, GiveUpPress
        std::vector<ListWaiter> waiters;  // StartExchange
    };

    void AddPress(PressJob press) { presses.push_back(std::move(press)); }

    // A waiter of the same name that is still waiting is replaced: it would be served twice by
    // the same exchange. Waiters without a name are never replaced.
    void AddListWaiter(ListWaiter waiter);

    // Takes the next step off the queue. `pressBound`: how long a press may wait from when it was
    // made; `exchangeUnderWay`: whether an object-list exchange is waiting for its answer.
    Step Next(Clock::time_point now, std::chrono::milliseconds pressBound, bool exchangeUnderWay);

    bool HasPresses() const { return !presses.empty(); }
    bool HasListWaiters() const { return !waiters.empty(); }

private:
    std::deque<PressJob> presses;
    std::vector<ListWaiter> waiters;
};
