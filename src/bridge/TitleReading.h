#pragma once
// Lumetra's title read against the names Lumetra listed: a name may hold the marker, "]", "|" or
// spaces at its ends, which a plain reading of the title gets wrong.

#include <string>
#include <vector>

#include "bridge/AppWindow.h"

// Reads `title` into `info`'s scene and output names using the listed names that are known
// (null: not known). The scene is the longest listed scene that the title starts with, followed
// by the marker; the enabled outputs are the listed outputs that stand as whole "|"-separated
// items in the bracketed list after it, compared byte for byte (spaces around an item count only
// where no listed name stands exactly).
// What is not known, or a title whose scene is not listed, keeps the plain reading's result.
void ReadTitleWithListedNames(const std::string& title, const std::vector<std::string>* scenes,
                              const std::vector<std::string>* outputs, AppWindowInfo& info);
