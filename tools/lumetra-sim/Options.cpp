/*
 * Parses the command line into Options. --headless stands alone, the other five options each take
 * the next argument as their value, and a repeated option overwrites the earlier value. Anything
 * else throws UsageError.
 */
#include "Options.h"

#include <climits>
#include <cstdlib>

const char* const kUsage =
    "usage: lumetra-sim [--headless] [--control-port N] [--collection FILE] [--state FILE] [--log FILE]\n"
    "                   [--wine-drives DIR]\n"
    "  --headless        no window; scripts come only through the take_script control request\n"
    "  --control-port N  TCP port of the control channel on 127.0.0.1 (0, the default: any free port)\n"
    "  --collection FILE scenes, hotkeys and outputs to start with (default: the shipped collection)\n"
    "  --state FILE      start from FILE when it exists (in place of the collection) and save the\n"
    "                    model there on quit, as Lumetra keeps its collection across a restart\n"
    "  --log FILE        append the log to FILE instead of writing it to stderr\n"
    "  --wine-drives DIR write_file takes \"C:/x\" as DIR/c:/x: DIR is the dosdevices folder of the\n"
    "                    Wine prefix of a plugin under Wine\n";

namespace {

std::uint16_t ParsePort(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the terminator for "", so the empty check is needed; "80x" fails the
    // end check and "-1" the range check.
    if (text.empty() || *end != '\0' || value < 0 || value > 65535) {
        throw UsageError("--control-port wants a number from 0 to 65535, not \"" + text + "\"");
    }
    return static_cast<std::uint16_t>(value);
}

std::filesystem::path ShippedCollection() {
    // /proc/self/exe is a link to the running executable, so the default collection is found
    // beside it wherever it is installed.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lumetra-sim-collection.json";
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--headless") {
            options.headless = true;
            continue;
        }
        if (option != "--control-port" && option != "--collection" && option != "--log" &&
            option != "--wine-drives" && option != "--state") {
            throw UsageError("unknown option \"" + option + "\"");
        }
        // The value is the next argument, consumed by ++i so it is not parsed as an option.
        if (i + 1 >= argc) throw UsageError(option + " wants a value");
        const std::string value = argv[++i];
        if (option == "--control-port") options.controlPort = ParsePort(value);
        if (option == "--collection") options.collection = value;
        if (option == "--log") options.logPath = value;
        if (option == "--wine-drives") options.wineDrives = value;
        if (option == "--state") options.state = value;
    }
    // Applied after the loop, so an empty --collection value also falls back to the shipped file.
    if (options.collection.empty()) options.collection = ShippedCollection();
    return options;
}
