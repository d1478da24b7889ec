#pragma once
// Lumetra's state as one value: its window and what its title says, read against the lists it
// gave last. Made in one place (the reader), handed whole to whoever decides on it.

#include <cstdint>

#include "bridge/AppWindowInfo.h"
#include "bridge/ObjectLists.h"

struct LumetraState {
    AppWindowInfo app;  // window 0: Lumetra is not running
    ObjectLists lists;
    // Changes whenever `app` or `lists` change: an equal version shows nothing new.
    std::uint64_t version = 0;
    // How many answers have given lists so far, changed or not: how fresh the lists are.
    std::uint64_t listAnswers = 0;
    // The desktop watcher vouches for `app.window`: every change of it will bring a new look.
    bool watched = false;

    bool Running() const { return app.window != 0; }
};
