// Whether the Windows watcher vouches for a window (DesktopWatcher::Watches): not yet, so the
// state sweep reads Lumetra's title every time, as without a watcher. Belongs in
// DesktopWatcherWin32.cpp once the watcher there can say when its hook is in place; delete this
// file then.

#include "platform/Desktop.h"

namespace platform {

bool DesktopWatcher::Watches(WindowHandle) const { return false; }

}  // namespace platform
