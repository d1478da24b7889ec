// A desktop with no windows, for the programs that need the plugin's code but no desktop: the
// fuzz targets, the stand-in's engine tests and the hot-path benchmark. Nothing they run depends
// on the windows, but the plugin's timer scans them all the same. Linux only.

#include "platform/Desktop.h"

namespace platform {

std::vector<TopLevelWindow> ListTopLevelWindows() { return {}; }

std::string GetWindowTitle(WindowHandle) { return ""; }

WindowText GetWindowClassAndTitle(WindowHandle) { return {}; }

CopyDataResult SendCopyData(WindowHandle, std::uintptr_t, const std::string&) { return CopyDataResult::WindowGone; }

std::filesystem::path GetExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

// Nothing ever changes on an empty desktop.
struct DesktopWatcher::State {};
DesktopWatcher::DesktopWatcher() : state(std::make_unique<State>()) {}
DesktopWatcher::~DesktopWatcher() = default;
void DesktopWatcher::Start(std::function<void()>) {}
void DesktopWatcher::WatchWindow(WindowHandle) {}
bool DesktopWatcher::Watches(WindowHandle) const { return false; }
void DesktopWatcher::Stop() {}

}  // namespace platform
