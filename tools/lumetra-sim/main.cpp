// The Lumetra stand-in: a window (or none, headless) that runs the plugin's scripts against a
// small model of scenes, hotkeys and outputs, and a control channel to watch and steer it.

#include <filesystem>
#include <iostream>
#include <memory>

#include "CollectionFile.h"
#include "ControlServer.h"
#include "LumetraWindow.h"
#include "Options.h"
#include "ScriptEngine.h"
#include "Simulator.h"
#include "TextLog.h"
#include "WineDrives.h"

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        if (!options.wineDrives.empty()) UseWineDrives(options.wineDrives);
        TextLog log(options.logPath);
        const bool resumes = !options.state.empty() && std::filesystem::exists(options.state);
        ScriptEngine engine(LoadCollection(resumes ? options.state : options.collection), log);
        if (resumes) log.Write("collection kept from the last run: " + options.state.string());
        ControlServer server(options.controlPort);
        std::unique_ptr<LumetraWindow> window;
        if (!options.headless) window = std::make_unique<LumetraWindow>(engine.Model().Title());
        // The first line on stdout, once everything is up: what a test or a front end waits for.
        std::cout << "control-port " << server.Port() << std::endl;
        log.Write("started " + std::string(options.headless ? "headless" : "with a window") + ", control port " +
                  std::to_string(server.Port()) + ", title \"" + engine.Model().Title() + "\"");
        Simulator(engine, server, window.get()).Run();
        if (!options.state.empty()) {
            SaveCollection(engine.Model(), options.state);
            log.Write("collection saved to " + options.state.string());
        }
        log.Write("quit");
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "lumetra-sim: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "lumetra-sim: " << error.what() << '\n';
        return 1;
    }
}
