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
    const LumetraState first = LookOnce();
    worker.Start([this] { Work(); });
    if (watcher) {
        try {
            watcher->Start([this] {
                {
                    StoppableWorker::Lock lock = worker.Hold();
                    ++watcherReports;
                    lookAsked = true;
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
    return idleChanged.wait_for(lock, bound, [&] { return !lookAsked && !looking; });
}

void LumetraReader::Work() {
    StoppableWorker::Lock lock = worker.Hold();
    while (worker.Wait(lock, [&] { return lookAsked; })) {
        lookAsked = false;
        looking = true;
        lock.unlock();
        // The next look tries again; the log hears of each new failure once.
        try {
            LumetraState state = LookOnce();
            sink(std::move(state));
            lookFailure.Succeeded();
        } catch (const std::exception& error) {
            lookFailure.Failed(error.what());
        } catch (...) {
            lookFailure.Failed("unknown exception");
        }
        lock.lock();
        looking = false;
        if (!lookAsked) idleChanged.notify_all();
    }
    looking = false;
    idleChanged.notify_all();
}

LumetraState LumetraReader::LookOnce() {
    LumetraState state;
    std::uint64_t reports;
    {
        StoppableWorker::Lock lock = worker.Hold();
        reports = watcherReports;
        state.lists = lists;
        state.listAnswers = listAnswers;
    }
    // While the watcher vouches that the window has not changed since the last look, that look
    // stands and the desktop is not asked at all.
    const bool quiet = reports == reportsAtLastLook;
    reportsAtLastLook = reports;
    state.app = memory.Look(AppWindowMemory::Clock::now(), [&](platform::WindowHandle known) {
        return quiet && watcher && watcher->Watches(known);
    });
    if (watcher) watcher->WatchWindow(state.app.window);
    if (state.Running()) {
        ReadTitleWithListedNames(state.app.title, FindList(state.lists, kSceneList),
                                 FindList(state.lists, kOutputList), state.app);
    }
    state.watched = state.Running() && watcher && watcher->Watches(state.app.window);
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
