// The plugin process: started by the Stream Deck application, it lives as long as its connection.

#include <cstdio>
#include <cstdlib>

#include "main/CommandLine.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"

int main(int argc, char* argv[]) {
    const std::optional<LaunchOptions> options = ParseCommandLine(argc, argv);
    if (!options) return 1;

    int exitCode = 0;
    try {
        // Both live until the process ends: the timer threads use the plugin to the last moment.
        auto* plugin = new LumetraPlugin();
        auto* manager = new ESDConnectionManager(options->port, options->pluginUUID, options->registerEvent, plugin);
        manager->Run();
    } catch (...) {
        exitCode = 1;
    }
    // The timer, inspector and output threads may still be running: end the process without
    // tearing down static objects under them.
    std::fflush(stdout);
    std::_Exit(exitCode);
}
