#pragma once
// Writing the files that a script asked for, so that a reader never sees half of one.

#include <vector>

#include "ScriptSandbox.h"

// Writes each text to a temporary name beside its path and renames it into place once all of
// them are written; a later write to the same path wins. Throws std::system_error naming the
// path when a file cannot be written; then none of them has been renamed into place.
void WriteFilesAtomically(const std::vector<FileWrite>& writes);
