#pragma once
// Handing a finished script file to Lumetra: its path announced to Lumetra's window with a
// copy-data record.

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "platform/Desktop.h"

// The record's dwData: "run the script file whose path follows".
inline constexpr std::uintptr_t kRunScriptFile = 101;

// What became of a script meant for Lumetra.
enum class Delivery {
    Taken,       // Lumetra took the script (for a press: its file is gone, so Lumetra has run it)
    Declined,    // Lumetra's window answered that it would not run it (scripting off); file removed
    NotRun,      // Lumetra's window took the announcement, but the file was still there in time; removed
    TimedOut,    // Lumetra did not answer in time (hung or busy); the script file was removed
    Refused,     // the desktop would not deliver it (Lumetra runs with higher rights); file removed
    WindowGone,  // Lumetra's window went during the hand-over; file removed
    NoLumetra,   // no Lumetra window: nothing written
    NoScript,    // the script is empty (its template is missing): nothing written
    NotWritten,  // the script file could not be written whole: nothing announced
    TooLate,     // a press that waited for Lumetra past its bound: never handed over
};

// Words for the log, such as "timed out" or "template missing".
const char* DescribeDelivery(Delivery delivery);

// Announces the script file to `window` with its path as UTF-8 bytes, no terminator, waiting at
// most `bound` for the window to take it: Taken once the window has; whether Lumetra then runs
// the file is for the caller to see. A file that was not taken is removed at once, so a Lumetra
// that recovers later never runs a stale request.
Delivery AnnounceScriptFile(platform::Desktop& desktop, platform::WindowHandle window,
                            const std::filesystem::path& scriptFile, std::chrono::milliseconds bound);
