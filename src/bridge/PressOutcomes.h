#pragma once
// Presses handed over to Lumetra until their outcome is known, told in the order the presses were
// made. Lumetra's window taking the announcement is not enough: a Lumetra with scripting off takes
// it and never runs the file. A press counts as run once its file is gone; one still there at its
// deadline is not run, and its file is removed so that Lumetra cannot run it later either.

#include <chrono>
#include <deque>
#include <filesystem>
#include <vector>

#include "bridge/ScriptDelivery.h"
#include "bridge/WorkQueue.h"

class PressOutcomes {
public:
    using Clock = std::chrono::steady_clock;

    struct Outcome {
        PressJob press;
        Delivery delivery;
    };

    // A press whose outcome is known already (it never reached Lumetra's window, or was refused).
    void AddKnown(PressJob press, Delivery delivery);

    // A press whose announcement Lumetra's window took: Taken once `scriptFile` is gone, NotRun
    // when it is still there at `deadline`.
    void AddAnnounced(PressJob press, std::filesystem::path scriptFile, Clock::time_point deadline);

    // Takes off the outcomes known at `now`, in order, up to the first press still waiting for
    // Lumetra; removes the files of presses not run. Never throws for the files.
    std::vector<Outcome> TakeKnown(Clock::time_point now);

    bool Empty() const { return presses.empty(); }

    // Forgets every press, without an outcome, and removes the script files still waiting: none
    // of ours outlives its press.
    void Drop();

private:
    struct Waiting {
        PressJob press;
        Delivery delivery;
        std::filesystem::path scriptFile;  // empty once the outcome is known
        Clock::time_point deadline;
    };

    std::deque<Waiting> presses;
};
