#pragma once
// The stand-in's command line.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

struct Options {
    bool headless = false;
    std::uint16_t controlPort = 0;
    std::filesystem::path collection;  // the shipped collection beside the executable when not given
    std::string logPath;               // empty: log to stderr
    std::filesystem::path wineDrives;  // a Wine prefix's dosdevices folder, for a plugin under Wine
    std::filesystem::path state;       // the model kept across a quit and a start; empty: none
};

class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

extern const char* const kUsage;

// Throws UsageError for an unknown option, a missing value or a port outside 0..65535.
Options ParseOptions(int argc, const char* const* argv);
