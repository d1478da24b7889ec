/*
 * Resolves /proc/self/exe, the kernel's link to the running executable.
 */
#include "platform/ExecutablePath.h"

namespace platform {

std::filesystem::path GetExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace platform
