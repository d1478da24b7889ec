#pragma once
// Everything the plugin asks of Lumetra goes through this object: Lumetra's state as the reader
// makes it, and one worker thread that owns every hand-over to Lumetra and every wait for its
// answers, so that no caller ever waits for Lumetra. It knows nothing of keys or messages.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/HandOverPace.h"
#include "bridge/LumetraState.h"
#include "bridge/PressOutcomes.h"
#include "bridge/ScriptFiles.h"
#include "bridge/ScriptOutput.h"
#include "bridge/WorkQueue.h"
#include "thread/StoppableWorker.h"
#include "thread/Timing.h"

namespace platform {
class Desktop;
}
class LumetraReader;

class LumetraBridge {
public:
    using Clock = std::chrono::steady_clock;

    // `pluginFolder` holds the UIX templates; `tempFolder` empty means the system's. Starts the
    // worker; throws std::system_error when its thread cannot be created.
    LumetraBridge(platform::Desktop& desktop, std::filesystem::path pluginFolder, const Timing& timing,
                  std::filesystem::path tempFolder = {});
    ~LumetraBridge();  // stops
    LumetraBridge(const LumetraBridge&) = delete;
    LumetraBridge& operator=(const LumetraBridge&) = delete;

    // Takes the first look at Lumetra's window on the calling thread and returns its state; from
    // then on the reader looks on its own thread whenever asked (Look), and when the desktop
    // watcher or new lists call for it, and `onState` gets each state there. Called once.
    // Throws std::system_error when the reader's thread cannot be created.
    LumetraState StartReading(std::function<void(LumetraState)> onState);

    // Asks the reader for a look: the remembered window's title, or a full scan when none is
    // remembered or the last is older than Timing::fullScan; while the watcher vouches that the
    // window has not changed, the last look stands and the desktop is not asked at all. Any
    // thread; never waits, and reading a title never waits for Lumetra.
    void Look();

    // Queues a press for the worker; presses reach Lumetra in the order they were queued, ahead
    // of object-list exchanges. Its outcome is Taken only once Lumetra has run the script (its
    // file is gone, within Timing::scriptTaken); outcomes come in the order the presses were
    // queued. A press whose `madeAt` is not set is made now. Any thread; never waits.
    void Press(PressJob press);

    // Asks for Lumetra's object lists: every waiter queued before an exchange starts is answered
    // by that one exchange. A waiter of the same non-empty `name` still waiting is replaced. Any
    // thread; never waits. An exchange only for `background` waiters yields to presses: it waits
    // at most Timing::backgroundHandOver for Lumetra's window, and is not started (they get JSON
    // null) while Lumetra answers slowly, nor while it still holds the script of an exchange given
    // up (a Lumetra that takes no scripts would otherwise gather one every few seconds).
    void RequestObjectLists(std::string name, ListAnswer onAnswer, bool background = false);

    // Waits, at most `bound`, until every press queued so far has its outcome; says whether they
    // all have. For the end, so that last releases reach Lumetra before Stop.
    bool FinishPresses(std::chrono::milliseconds bound);

    // Nothing queued, under way, awaiting an answer or waiting for Lumetra to run a press (tests
    // and shut-down look at this).
    bool Idle();

    // Waits at most `bound` until the worker is idle and the reader has no look asked for or under
    // way: whatever either was asked before has been handed on. Whether that came.
    bool WaitIdle(std::chrono::milliseconds bound);

    // Ends the reader, its watcher and the worker; a hand-over under way is finished first (at most
    // its bound). What is still queued, and presses still waiting for Lumetra to run them, are
    // dropped without a call; their script files are removed. Idempotent.
    void Stop();

    // For tests: the script file counter.
    ScriptFiles& Files() { return files; }

private:
    struct Exchange {
        AnswerWait wait;
        std::vector<ListWaiter> waiters;
    };
    struct GivenUp {
        AnswerWait wait;
        Clock::time_point forgetAt;
    };

    // What a press's hand-over came to; `scriptFile` is Lumetra's to run when `delivery` is Taken.
    struct HandedOver {
        Delivery delivery;
        std::filesystem::path scriptFile;
        Clock::time_point runBy;
    };

    void Work();
    HandedOver HandOver(const PressJob& press);
    // Tells the presses whose outcome is known, with the lock released. Called holding it.
    void TellOutcomes(StoppableWorker::Lock& lock);
    // Hands the object-list script over; an exchange to wait for, or nothing when the hand-over
    // failed (the waiters have then been told).
    std::optional<Exchange> StartExchange(std::vector<ListWaiter> waiters);
    // The first answer that has come for an exchange given up, if any; their files go as they come.
    std::optional<nlohmann::json> TakeLateAnswer(Clock::time_point now);
    void Answer(std::vector<ListWaiter>& waiters, Delivery delivery, const nlohmann::json& answer);

    bool IdleLocked() const;

    platform::Desktop& desktop;
    const std::filesystem::path pluginFolder;
    const Timing timing;
    ScriptFiles files;
    const std::unique_ptr<LumetraReader> reader;

    // Guarded by the worker's lock.
    WorkQueue queue;
    std::optional<Exchange> exchange;
    PressOutcomes outcomes;
    std::vector<GivenUp> givenUp;  // the worker's own once it runs
    HandOverPace pace;             // the worker's own
    bool busy = false;  // a step is being carried out with the lock released
    std::condition_variable idleChanged;
    StoppableWorker worker;  // last: it stops before the rest goes
};
