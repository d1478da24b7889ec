#pragma once
// The temporary files that carry scripts to Lumetra and its answers back: the folder they go to,
// and fresh names "lmsd<n>.lua" numbered by one counter.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class ScriptFiles {
public:
    // `folder` empty: the system's temporary folder, asked at each use so that it follows the
    // environment. The counter starts at a pseudo-random number, so that two plugins (or one
    // restarted) rarely try the same names.
    explicit ScriptFiles(std::filesystem::path folder = {});

    // The folder for script files and their answers. Throws std::filesystem::filesystem_error when
    // it is not there.
    std::filesystem::path Folder() const;

    // A path "lmsd<n>.lua" in the folder that names no existing file and differs from `avoid`;
    // advances the counter once per name tried. Throws std::filesystem::filesystem_error when
    // there is no folder.
    std::filesystem::path NextPath(const std::filesystem::path* avoid = nullptr);

    // Writes `script` to a new file, created exclusively (a name taken in the meantime moves on to
    // the next number). Nothing when the file cannot be written completely.
    std::optional<std::filesystem::path> Write(const std::string& script,
                                               const std::filesystem::path* avoid = nullptr);

    // Removes the files "lmsd<n>.lua" in the folder last written more than `age` ago: scripts and
    // answers an earlier run left behind. Never throws; returns how many went.
    int RemoveLeftovers(std::chrono::milliseconds age);

    // For tests: the next number tried is last + 1.
    void RestartCounterAt(std::uint32_t last) { counter = last; }
    std::uint32_t Counter() const { return counter; }

private:
    const std::filesystem::path folder;
    std::atomic<std::uint32_t> counter{0};
};
