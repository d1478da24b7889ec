#pragma once
// Runs one Lumetra script in a fresh, restricted Lua state against a copy of the model, so that
// a script that fails half-way leaves nothing behind.

#include <stdexcept>
#include <string>
#include <vector>

#include "ObjectModel.h"

struct FileWrite {
    std::string path;
    std::string text;
};

// What a script that ran to its end asks for.
struct ScriptEffects {
    ObjectModel model;              // the copy as the script left it
    std::vector<FileWrite> writes;  // in call order
};

// A script that did not run to its end: Lua's message, with the chunk name and line where known.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the Lua source `script` (bytecode is refused) under `chunkName`. Nothing outside the
// returned value is touched; the script may use 64 MiB and ten million instructions.
ScriptEffects RunScript(const std::string& chunkName, const std::string& script, const ObjectModel& model);
