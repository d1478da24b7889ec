#include "bridge/LumetraReader.h"

#include <exception>
#include <string>
#include <utility>

#include "bridge/TitleReading.h"
#include "log/PluginLog.h"

namespace {

std::unique_ptr<platform::DesktopWatcher> NewWatcher(platform::Desktop& desktop) {
    try {
        return desktop.NewWatcher();
    } catch (const std::exception& error) {
        plugin_log::Warning("desktop changes not watched, keys follow Lumetra at the sweep: " +
                            std::string(error.what()));
        return nullptr;
    }
}

bool SameRead(const AppWindowInfo& a, const AppWindowInfo& b) {
    return a.window == b.window && a.title == b.title && a.sceneName == b.sceneName &&
           a.outputNames == b.outputNames;
}

}  // namespace

LumetraReader::LumetraReader(platform::Desktop& desktop, const Timing& timing)
    : desktop(desktop), timing(timing), memory(desktop, timing.fullScan), watcher(NewWatcher(desktop)) {}

LumetraReader::~LumetraReader() { Stop(); }

LumetraState LumetraReader::Start(Sink onState) {
    sink = std::move(onState);
    const LumetraState first = *LookOnce(true);
    worker.Start([this] { Work(); });
    if (watcher) {
        try {
            watcher->Start([this] {
                {
                    StoppableWorker::Lock lock = worker.Hold();
                    reported = true;
                }
                worker.Wake();
            });
        } catch (const std::exception& error) {
            plugin_log::Warning("desktop changes not watched, keys follow Lumetra at the sweep: " +
                                std::string(error.what()));
        }
    }
    return first;
}

void LumetraReader::Stop() {
    if (watcher) watcher->Stop();
    worker.Stop();
}

void LumetraReader::Look() {
    {
        StoppableWorker::Lock lock = worker.Hold();
        lookAsked = true;
    }
    worker.Wake();
}

void LumetraReader::RememberLists(const nlohmann::json& answer) {
    {
        StoppableWorker::Lock lock = worker.Hold();
        const ListsAnswer given = ::RememberLists(lists, answer);
        if (!given.given) return;
        ++listAnswers;
        lookAsked = true;
    }
    worker.Wake();
}

std::uintptr_t LumetraReader::Window() {
    StoppableWorker::Lock lock = worker.Hold();
    return window;
}

bool LumetraReader::WaitIdle(std::chrono::milliseconds bound) {
    StoppableWorker::Lock lock = worker.Hold();
    return idleChanged.wait_for(lock, bound, [&] { return !lookAsked && !reported && !looking; });
}

void LumetraReader::Work() {
    StoppableWorker::Lock lock = worker.Hold();
    while (worker.Wait(lock, [&] { return lookAsked || reported; })) {
        const bool asked = lookAsked;
        lookAsked = false;
        reported = false;
        looking = true;
        lock.unlock();
        // The next look tries again; the log hears of each new failure once.
        try {
            if (std::optional<LumetraState> state = LookOnce(asked)) sink(std::move(*state));
            lookFailure.Succeeded();
        } catch (const std::exception& error) {
            lookFailure.Failed(error.what());
        } catch (...) {
            lookFailure.Failed("unknown exception");
        }
        lock.lock();
        looking = false;
        if (!lookAsked && !reported) idleChanged.notify_all();
    }
    looking = false;
    idleChanged.notify_all();
}

std::optional<LumetraState> LumetraReader::LookOnce(bool asked) {
    LumetraState state;
    {
        StoppableWorker::Lock lock = worker.Hold();
        state.lists = lists;
        state.listAnswers = listAnswers;
    }
    // What the watcher's reports were about since the last look. A window it names that is a
    // Lumetra window other than the remembered one may come before it in the desktop's order: a
    // full scan decides which one counts.
    platform::DesktopChanges changes;
    if (watcher) {
        changes = watcher->TakeChanges();
    } else {
        changes.everything = true;
    }
    const platform::WindowHandle remembered = memory.Remembered();
    bool fullScan = changes.everything;
    for (const platform::WindowHandle window : changes.windows) {
        if (fullScan) break;
        fullScan = window != remembered && IsAppWindow(desktop.GetWindowClassAndTitle(window));
    }
    // Reports that concern neither the watched window nor a new Lumetra window change nothing a
    // look would find: the desktop is not asked again for them (a closed Lumetra costs nothing).
    if (!asked && !fullScan && !changes.watchedWindow) return std::nullopt;
    // While the watcher vouches that the window has not changed since the last look, that look
    // stands and the desktop is not asked at all.
    const bool quiet = !changes.everything && !changes.watchedWindow;
    state.app = memory.Look(
        AppWindowMemory::Clock::now(),
        [&](platform::WindowHandle known) { return quiet && watcher && watcher->Watches(known); }, fullScan);
    if (watcher) watcher->WatchWindow(state.app.window);
    if (state.Running()) {
        ReadTitleWithListedNames(state.app.title, FindList(state.lists, kSceneList),
                                 FindList(state.lists, kOutputList), state.app);
    }
    // Lumetra's window, or while none is open the whole desktop: every change will bring a look.
    state.watched = watcher && (state.Running() ? watcher->Watches(state.app.window) : watcher->WatchesDesktop());
    const bool changed = !SameRead(state.app, last.app) || state.lists != last.lists;
    state.version = last.version + (changed ? 1 : 0);
    last = state;
    {
        StoppableWorker::Lock lock = worker.Hold();
        window = state.app.window;
    }
    if (state.Running() != lumetraFound) {
        lumetraFound = state.Running();
        plugin_log::Info(lumetraFound ? "Lumetra found, on scene \"" + state.app.sceneName + "\"" : "Lumetra lost");
    }
    return state;
}
