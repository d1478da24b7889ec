#pragma once
// Reading the collection that the stand-in starts with.

#include <filesystem>

#include "ObjectModel.h"

// Throws std::runtime_error naming the file when it cannot be read, is not JSON or is not a
// valid collection.
ObjectModel LoadCollection(const std::filesystem::path& path);
