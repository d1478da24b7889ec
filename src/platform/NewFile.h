#pragma once
// Creating a file that nobody else can have prepared for us: the name must be new, a link at
// that name is never followed, and only the owner may read or write it.

#include <filesystem>
#include <string>

namespace platform {

enum class NewFileResult { Created, NameTaken };

// Creates `path` exclusively and writes `text` to it in text mode (LF becomes CR LF on Windows).
// Returns NameTaken when something already exists at `path`; throws std::system_error when the
// file cannot be created or written completely (a partial file is removed again).
NewFileResult WriteNewTextFile(const std::filesystem::path& path, const std::string& text);

}  // namespace platform
