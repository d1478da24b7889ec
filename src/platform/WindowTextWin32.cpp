// A window's class and title together on Windows: two calls, as each is a call into user32
// without a round trip to another process.

#include "platform/Desktop.h"

namespace platform {

WindowText GetWindowClassAndTitle(WindowHandle window) {
    return {GetWindowClassName(window), GetWindowTitle(window)};
}

}  // namespace platform
