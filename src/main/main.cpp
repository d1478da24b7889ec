// The plugin process: started by the Stream Deck application, it lives as long as its connection.
// main builds the desktop, the bridge to Lumetra, the link to the Stream Deck application and the
// plugin, owns them, and ends them in the reverse order.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "bridge/LumetraBridge.h"
#include "log/PluginLog.h"
#include "log/StandardOutputEcho.h"
#include "main/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/ExecutablePath.h"
#include "platform/StandardDescriptors.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/AsioEventLoop.h"
#include "streamdeck/ESDConnectionManager.h"
#include "thread/StoppableWorker.h"
#include "thread/Timing.h"

namespace {

// The echo's and the log's writers may be blocked in a write that never ends (a host that does not
// read standard output, a disk that hangs): they get a short chance, and the process then ends
// without waiting for them.
[[noreturn]] void EndProcess(int exitCode) {
    const Timing timing;
    StandardOutputEcho::Process().Flush(timing.echoFlush);  // may log the lines it dropped
    plugin_log::Info("ended");
    plugin_log::Flush(timing.logFlush);
    std::_Exit(exitCode);
}

void StartLog(const std::filesystem::path& pluginFolder) {
    try {
        plugin_log::Start(pluginFolder / "logs");
    } catch (...) {
        // No log: the plugin works the same without one.
    }
}

// Runs the plugin until its link ends; everything it built is stopped and gone on return.
void RunPlugin(const LaunchOptions& options, const std::filesystem::path& pluginFolder) {
    const Timing timing;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    LumetraBridge bridge(*desktop, pluginFolder, timing);
    AsioEventLoop loop;
    ESDConnectionManager link(loop, options.port, options.pluginUUID, options.registerEvent);
    // Warnings and errors reach the application's own log too. Called on the log's thread;
    // whatever goes wrong there stays there. Cleared before the link goes.
    plugin_log::SetForwarder([&link](const std::string& line) {
        try {
            link.LogMessage(line);
        } catch (...) {
        }
    });
    struct ForwarderReset {
        ~ForwarderReset() { plugin_log::SetForwarder(nullptr); }
    } forwarderReset;
    LumetraPlugin plugin(bridge, link, loop, LoadDeckWords(pluginFolder, LanguageOfLaunchInfo(options.info)), timing);
    link.Run(plugin);
    // The bridge finishes a hand-over under way before it stops, and a hung Lumetra holds one for
    // up to three seconds: past the bound the process ends without waiting for it.
    StoppableWorker deadline;
    deadline.Start([&deadline, &timing] {
        StoppableWorker::Lock lock = deadline.Hold();
        if (!deadline.Pause(lock, timing.stopBound)) return;
        plugin_log::Warning("a hand-over to Lumetra was still under way at the end: not waited for");
        EndProcess(0);
    });
    plugin.Stop();
    deadline.Stop();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before anything opens a file: a closed standard output would be taken by the first one.
    platform::OpenMissingStandardDescriptors();
    const std::optional<LaunchOptions> options = ParseCommandLine(argc, argv);
    if (!options) return 1;
    int exitCode = 0;
    try {
        const std::filesystem::path pluginFolder = platform::GetExecutablePath().parent_path();
        StartLog(pluginFolder);
        StandardOutputEcho::Process();  // its thread from the start, like the log's
        RunPlugin(*options, pluginFolder);
    } catch (const std::exception& exception) {
        plugin_log::Error(std::string("the plugin failed: ") + exception.what());
        exitCode = 1;
    } catch (...) {
        plugin_log::Error("the plugin failed");
        exitCode = 1;
    }
    EndProcess(exitCode);
}
