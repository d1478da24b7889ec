// The desktop watcher on Windows: not built yet. It watches nothing and never reports, so the
// plugin's keys follow Lumetra at the sweep's cadence, as without a watcher.

#include "platform/Desktop.h"

namespace platform {

struct DesktopWatcher::State {};

DesktopWatcher::DesktopWatcher() : state(std::make_unique<State>()) {}

DesktopWatcher::~DesktopWatcher() = default;

void DesktopWatcher::Start(std::function<void()>) {}

void DesktopWatcher::WatchWindow(WindowHandle) {}

void DesktopWatcher::Stop() {}

}  // namespace platform
