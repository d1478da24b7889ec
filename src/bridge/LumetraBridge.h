#pragma once
// Everything the plugin asks of Lumetra goes through this object: what Lumetra's window title
// says, and one worker thread that owns every hand-over to Lumetra and every wait for its
// answers, so that no caller ever waits for Lumetra. It knows nothing of keys or messages.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/AppWindow.h"
#include "bridge/HandOverPace.h"
#include "bridge/PressOutcomes.h"
#include "bridge/ScriptFiles.h"
#include "bridge/ScriptOutput.h"
#include "bridge/WorkQueue.h"
#include "platform/Desktop.h"
#include "thread/StoppableWorker.h"
#include "thread/Timing.h"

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

    // Lumetra's window and what its title says, read now: the remembered window's title, or a
    // full scan when none is remembered or the last is older than Timing::fullScan. While the
    // watcher vouches that the window has not changed since the last read, the last read stands
    // and the desktop is not asked at all. One thread only (the state sweep) may call it. Reading
    // a title never waits for Lumetra.
    AppWindowInfo ReadState();

    // What the last ReadState found; no look at the desktop. Any thread.
    AppWindowInfo LatestState() const;

    // Whether the watcher vouches for the window the last ReadState found: every change of it will
    // be reported. Same thread as ReadState.
    bool WatchesLumetra() const;

    // Starts watching the desktop: `onChange` is called on the watcher's thread after a change
    // that may concern Lumetra's window, so that the caller reads the state again at once.
    // Throws std::system_error when the watcher cannot be started.
    void WatchDesktop(std::function<void()> onChange);

    // Queues a press for the worker; presses reach Lumetra in the order they were queued, ahead
    // of object-list exchanges. Its outcome is Taken only once Lumetra has run the script (its
    // file is gone, within Timing::scriptTaken); outcomes come in the order the presses were
    // queued. Any thread; never waits.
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

    // Ends the watcher and the worker; a hand-over under way is finished first (at most its
    // bound). What is still queued, and presses still waiting for Lumetra to run them, are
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
    static void Answer(std::vector<ListWaiter>& waiters, Delivery delivery, const nlohmann::json& answer);

    platform::Desktop& desktop;
    const std::filesystem::path pluginFolder;
    const Timing timing;
    ScriptFiles files;
    AppWindowMemory memory;

    std::unique_ptr<platform::DesktopWatcher> watcher;  // null when none could be made
    std::atomic<std::uint64_t> watcherReports{0};
    std::uint64_t reportsAtLastRead = 0;  // the reading thread's own

    mutable std::mutex latestMutex;
    AppWindowInfo latest;  // guarded by latestMutex

    // Guarded by the worker's lock.
    WorkQueue queue;
    std::optional<Exchange> exchange;
    PressOutcomes outcomes;
    std::vector<GivenUp> givenUp;  // the worker's own once it runs
    HandOverPace pace;             // the worker's own
    bool busy = false;  // a step is being carried out with the lock released
    StoppableWorker worker;  // last: it stops before the rest goes
};
