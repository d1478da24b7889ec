#pragma once
// What became of a script meant for Lumetra: a plain value for whoever asked for it.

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
