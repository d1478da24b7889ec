/*
 * Decides the worker's next step. Next hands out queued presses first. Only when no press is
 * queued and no exchange is under way does it hand over every list waiter at once. AddListWaiter
 * folds waiters of one name into one.
 */
#include "bridge/WorkQueue.h"

#include <algorithm>

void WorkQueue::AddListWaiter(ListWaiter waiter) {
    if (waiter.name.empty()) {
        waiters.push_back(std::move(waiter));
        return;
    }
    const auto same = std::find_if(waiters.begin(), waiters.end(),
                                   [&](const ListWaiter& waiting) { return waiting.name == waiter.name; });
    if (same != waiters.end()) {
        // Whoever waits in earnest still does.
        waiter.background = waiter.background && same->background;
        *same = std::move(waiter);
    } else {
        waiters.push_back(std::move(waiter));
    }
}

WorkQueue::Step WorkQueue::Next(Clock::time_point now, std::chrono::milliseconds pressBound, bool exchangeUnderWay) {
    Step step;
    if (!presses.empty()) {
        step.press = std::move(presses.front());
        presses.pop_front();
        // A zero or negative bound falls back to pressBound. Example: bound 0, pressBound 500 ms,
        // made at t, now t+600 ms gives GiveUpPress.
        const std::chrono::milliseconds bound = step.press.bound.count() > 0 ? step.press.bound : pressBound;
        step.kind = now >= step.press.madeAt + bound ? Step::GiveUpPress : Step::Press;
    } else if (!waiters.empty() && !exchangeUnderWay) {
        step.kind = Step::StartExchange;
        step.waiters = std::exchange(waiters, {});
    }
    return step;
}
