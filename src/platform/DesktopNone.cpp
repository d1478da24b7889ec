// A desktop with no windows, for the programs that need the plugin's code but no desktop: the
// fuzz targets, the stand-in's engine tests and the hot-path benchmark. Nothing they run depends
// on the windows, but the plugin's sweep looks at them all the same.

#include "platform/Desktop.h"

namespace platform {

namespace {

// Nothing ever changes on an empty desktop.
class NoWatcher final : public DesktopWatcher {
public:
    void Start(std::function<void()>) override {}
    void WatchWindow(WindowHandle) override {}
    bool Watches(WindowHandle) const override { return false; }
    bool WatchesDesktop() const override { return false; }
    DesktopChanges TakeChanges() override { return {}; }
    void Stop() override {}
};

class NoDesktop final : public Desktop {
public:
    std::vector<TopLevelWindow> ListTopLevelWindows() override { return {}; }
    std::string GetWindowTitle(WindowHandle) override { return ""; }
    WindowText GetWindowClassAndTitle(WindowHandle) override { return {}; }
    CopyDataResult SendCopyData(WindowHandle, std::uintptr_t, const std::string&, std::chrono::milliseconds) override {
        return CopyDataResult::WindowGone;
    }
    std::unique_ptr<DesktopWatcher> NewWatcher() override { return std::make_unique<NoWatcher>(); }
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop() { return std::make_unique<NoDesktop>(); }

}  // namespace platform
