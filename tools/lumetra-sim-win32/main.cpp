// The Lumetra stand-in's Windows face, for the plugin under Wine: a "KorvaneWindow" that takes
// the plugin's copy-data records and has the native stand-in engine (lumetra-sim --headless)
// run the announced scripts; its title follows the engine's model.
//
//   lumetra-sim-win32.exe --engine-port N [--keep-scripts FOLDER]
//
// Prints "window-ready" once the window exists; ends when the engine quits.

#include <cwchar>
#include <iostream>
#include <string>

#include "EngineConnection.h"
#include "ScriptForwarder.h"
#include "StandInWindow.h"
#include "StatePoller.h"
#include "Utf8.h"

namespace {

constexpr std::uintptr_t kRunScriptFile = 101;

struct Options {
    std::uint16_t enginePort = 0;
    std::filesystem::path keepFolder;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::wcscmp(argv[i], L"--engine-port") == 0) {
            const long port = std::wcstol(argv[i + 1], nullptr, 10);
            if (port <= 0 || port > 65535) return false;
            options.enginePort = static_cast<std::uint16_t>(port);
        } else if (std::wcscmp(argv[i], L"--keep-scripts") == 0) {
            options.keepFolder = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.enginePort != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: lumetra-sim-win32.exe --engine-port N [--keep-scripts FOLDER]\n";
        return 2;
    }
    try {
        EngineConnection stateChannel(options.enginePort);
        const nlohmann::json state = stateChannel.Request({{"cmd", "get_state"}});

        ScriptForwarder* forwarder = nullptr;  // records arrive only once the message loop runs
        StandInWindow window(state.at("title").get<std::string>(), [&forwarder](std::uintptr_t dwData,
                                                                                const std::string& bytes) {
            if (dwData == kRunScriptFile) {
                forwarder->Forward(bytes);
            } else {
                std::cerr << "lumetra-sim-win32: ignored a record with dwData " << dwData << std::endl;
            }
        });
        ScriptForwarder scripts(options.enginePort, window, options.keepFolder);
        forwarder = &scripts;
        StatePoller poller(stateChannel, window);

        std::cout << "window-ready" << std::endl;
        window.RunMessageLoop();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "lumetra-sim-win32: " << error.what() << std::endl;
        return 1;
    }
}
