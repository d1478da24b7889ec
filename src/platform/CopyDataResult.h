#pragma once
// What became of a copy-data record handed to another program's window.

namespace platform {

enum class CopyDataResult {
    Taken,       // the window's owner has handled it
    Declined,    // the window's owner has handled it and answered no (on Windows: the message's result is FALSE)
    TimedOut,    // no answer within the bound: the owner is hung or busy
    Refused,     // the window manager would not deliver it (on Windows: the owner runs with higher rights)
    WindowGone,  // the window no longer exists, or there is no desktop
};

// Words for the log: "taken", "declined", "timed out", "refused", "window gone".
const char* DescribeCopyDataResult(CopyDataResult result);

}  // namespace platform
