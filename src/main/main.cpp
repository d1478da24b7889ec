// The plugin process: started by the Stream Deck application, it lives as long as its connection.

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>

#include "log/PluginLog.h"
#include "log/StandardOutputEcho.h"
#include "main/CommandLine.h"
#include "platform/Desktop.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"

namespace {

// What may still be queued gets this long to go out; a host that does not read standard output
// or a disk that hangs must not keep the process from ending.
constexpr std::chrono::milliseconds kEchoFlushBound{300};
constexpr std::chrono::milliseconds kLogFlushBound{500};

void StartLog() {
    try {
        plugin_log::Start(platform::GetExecutablePath().parent_path() / "logs");
    } catch (...) {
        // No log: the plugin works the same without one.
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::optional<LaunchOptions> options = ParseCommandLine(argc, argv);
    if (!options) return 1;
    StartLog();
    StandardOutputEcho::Process();  // its thread from the start, like the log's

    int exitCode = 0;
    try {
        // Both live until the process ends: the timer threads use the plugin to the last moment.
        const std::string language = LanguageOfLaunchInfo(options->info);
        auto* plugin = new LumetraPlugin(LoadStripWords(platform::GetExecutablePath().parent_path(), language));
        auto* manager = new ESDConnectionManager(options->port, options->pluginUUID, options->registerEvent, plugin);
        // Warnings and errors reach the application's own log too. Called on the log's thread;
        // whatever goes wrong there stays there.
        plugin_log::SetForwarder([manager](const std::string& line) {
            try {
                manager->LogMessage(line);
            } catch (...) {
            }
        });
        manager->Run();
    } catch (const std::exception& exception) {
        plugin_log::Error(std::string("the plugin failed: ") + exception.what());
        exitCode = 1;
    } catch (...) {
        plugin_log::Error("the plugin failed");
        exitCode = 1;
    }
    // The timer, inspector and output threads may still be running: end the process without
    // tearing down static objects under them, once the echo and the log had a short chance.
    StandardOutputEcho::Process().Flush(kEchoFlushBound);  // may log the lines it dropped
    plugin_log::Info("ended");
    plugin_log::Flush(kLogFlushBound);
    std::_Exit(exitCode);
}
