/*
 * Queues announced script paths and hands them to the engine on a worker thread. Forward only
 * appends to paths under the worker's lock and wakes the worker. Run takes one path at a time and
 * may first copy the file into keepFolder. It then sends take_script with the path's Unix form and
 * posts any returned title to the window. The connection is made before the worker starts, and the
 * destructor stops the worker by shutting that connection down.
 */
#include "ScriptForwarder.h"

#include <iostream>

#include "Utf8.h"
#include "WinePaths.h"

ScriptForwarder::ScriptForwarder(std::uint16_t enginePort, StandInWindow& window,
                                 std::filesystem::path keepFolder)
    : engine(enginePort), window(window), keepFolder(std::move(keepFolder)) {
    // The worker starts in the body, after engine and keepFolder are set by the initialiser list,
    // because Run uses both.
    worker.Start([this] { Run(); });
}

// A request in progress ends when the engine's connection shuts down.
ScriptForwarder::~ScriptForwarder() {
    worker.Stop([this] { engine.Shutdown(); });
}

void ScriptForwarder::Forward(const std::string& announcedPath) {
    {
        StoppableWorker::Lock lock = worker.Hold();
        paths.push_back(announcedPath);
    }
    worker.Wake();
}

void ScriptForwarder::Run() noexcept {
    for (;;) {
        std::string path;
        {
            StoppableWorker::Lock lock = worker.Hold();
            // Wait returning false ends Run, leaving any queued paths untaken.
            if (!worker.Wait(lock, [this] { return !paths.empty(); })) return;
            path = std::move(paths.front());
            paths.pop_front();
        }
        try {
            TakeScript(path);
        } catch (const EngineGone&) {
            // EngineGone ends Run for good; any other error is reported and the next path is
            // taken.
            return;
        } catch (const std::exception& error) {
            std::cerr << "lumetra-sim-win32: " << path << ": " << error.what() << std::endl;
        }
    }
}

void ScriptForwarder::TakeScript(const std::string& announcedPath) {
    // The announced path is UTF-8; widening it keeps non-ASCII names intact for the file calls.
    const std::filesystem::path windowsPath(Widen(announcedPath));
    if (!keepFolder.empty()) {
        std::error_code missing;  // a file that is not there is the engine's to report
        // The copy keeps the file's name, so a later script with the same name overwrites it.
        std::filesystem::copy_file(windowsPath, keepFolder / windowsPath.filename(),
                                   std::filesystem::copy_options::overwrite_existing, missing);
    }
    const nlohmann::json answer =
        engine.Request({{"cmd", "take_script"}, {"path", UnixPathOf(windowsPath.wstring())}});
    // An answer without a string title leaves the window's title as it is.
    if (answer.contains("title") && answer["title"].is_string())
        window.PostTitle(answer["title"].get<std::string>());
}
