#pragma once

#include <string>

// The title a key shows for an object name: "Scene 2" stays on one line, other names of
// several words get one word per line.
std::string FormatKeyTitle(const std::string& name);
