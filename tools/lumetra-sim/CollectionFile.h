#pragma once
// Reading the collection that the stand-in starts with, and keeping its model across a restart.

#include <filesystem>

#include "ObjectModel.h"

// Throws std::runtime_error naming the file when it cannot be read, is not JSON or is not a
// valid collection.
ObjectModel LoadCollection(const std::filesystem::path& path);

// Writes the model as a collection (current scene, pressed hotkeys and enabled outputs included)
// to `<path>.part` and renames it into place, so that a reader never sees half a file. Throws
// std::runtime_error naming the file when it cannot be written.
void SaveCollection(const ObjectModel& model, const std::filesystem::path& path);
