#pragma once
// Where the running program lives: its bundle's files (templates, language files, logs) sit
// beside it.

#include <filesystem>

namespace platform {

// Full path of the running executable, file name included. Throws std::system_error when the
// system cannot say.
std::filesystem::path GetExecutablePath();

}  // namespace platform
