#pragma once
// The Stream Deck application's command line: four name/value pairs at fixed positions.

#include <cstdint>
#include <optional>
#include <string>

struct LaunchOptions {
    int32_t port = 0;
    std::string pluginUUID;
    std::string registerEvent;
    std::string info;
};

// The C library's atoi, except that a number that does not fit a 32-bit int reads as -1, which
// like any other invalid port lets the process start and fail to connect.
int32_t ReadPort(const std::string& text);

// The options, or nothing when the process must exit with code 1: not exactly eight arguments
// after the program name, port 0, or an empty text value.
std::optional<LaunchOptions> ParseCommandLine(int argc, const char* const argv[]);

// The Stream Deck application's language ("application"."language" of the launch info JSON, such
// as "ja" or "zh_CN"), or "" when the info does not say.
std::string LanguageOfLaunchInfo(const std::string& info);
