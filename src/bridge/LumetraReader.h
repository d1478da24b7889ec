#pragma once
// Reads Lumetra's window and title on a thread of its own whenever it is asked to (the loop's
// sweep, the desktop watcher, new lists), reads the title against the lists Lumetra gave last,
// and hands each look on as one LumetraState: the one place that state is made.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "bridge/AppWindow.h"
#include "bridge/LumetraState.h"
#include "log/RepeatingFailure.h"
#include "platform/Desktop.h"
#include "thread/StoppableWorker.h"
#include "thread/Timing.h"

class LumetraReader {
public:
    // Receives each look's state, on the reader's thread.
    using Sink = std::function<void(LumetraState)>;

    LumetraReader(platform::Desktop& desktop, const Timing& timing);
    ~LumetraReader();  // stops
    LumetraReader(const LumetraReader&) = delete;
    LumetraReader& operator=(const LumetraReader&) = delete;

    // Takes the first look on the calling thread and returns it, then starts the reader's thread
    // and the desktop watcher: `sink` gets every later look. Throws std::system_error when the
    // thread cannot be created; a watcher that cannot be had is logged and done without.
    LumetraState Start(Sink sink);

    // Asks for a look: the remembered window's title (a full scan when none is remembered, or every
    // Timing::fullScan). Any thread, never waits. Asked for again while one waits, it makes one look.
    void Look();

    // Keeps the lists an answer of Lumetra gives, and looks again so that the title is read against
    // them. Any thread.
    void RememberLists(const nlohmann::json& answer);

    // The window the last look found (0: none): where an exchange goes. Any thread.
    std::uintptr_t Window();

    // Waits at most `bound` until no look is asked for or under way; whether that came. Any thread.
    bool WaitIdle(std::chrono::milliseconds bound);

    // Ends the watcher and the thread; a look under way is finished first. Idempotent.
    void Stop();

private:
    void Work();
    // One look at the desktop, read against the lists; on the reader's thread (or Start's caller
    // before it runs). `asked`: by Look or new lists, not only by the watcher's reports, which say
    // where to look: nothing when they name no window that concerns Lumetra.
    std::optional<LumetraState> LookOnce(bool asked);

    platform::Desktop& desktop;
    const Timing timing;
    AppWindowMemory memory;
    std::unique_ptr<platform::DesktopWatcher> watcher;  // null when none could be made
    Sink sink;

    // Guarded by the worker's lock.
    bool lookAsked = false;
    bool reported = false;  // the watcher reported changes since the last look
    bool looking = false;
    ObjectLists lists;
    std::uint64_t listAnswers = 0;
    std::uintptr_t window = 0;
    std::condition_variable idleChanged;

    // The reading thread's own.
    LumetraState last;
    bool lumetraFound = false;  // what the log was last told
    RepeatingFailure lookFailure{"reading Lumetra's window"};

    StoppableWorker worker;  // last: it stops before the rest goes
};
