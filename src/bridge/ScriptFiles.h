#pragma once
// The temporary files that carry scripts to Lumetra and its answers back: the folder they go to,
// and fresh names "lmsd<n>.lua".

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>

class ScriptFiles {
public:
    // `folder` empty: the system's temporary folder, asked at each use so that it follows the
    // environment. Each name's number is drawn from the system's random source: the temporary
    // folder may be shared with other users, who must not be able to tell the name of an answer
    // before Lumetra writes it from the names they see.
    explicit ScriptFiles(std::filesystem::path folder = {});

    // The folder for script files and their answers. Throws std::filesystem::filesystem_error when
    // it is not there.
    std::filesystem::path Folder() const;

    // A path "lmsd<n>.lua" in the folder that names no existing file and differs from `avoid`.
    // Throws std::filesystem::filesystem_error when there is no folder.
    std::filesystem::path NextPath(const std::filesystem::path* avoid = nullptr);

    // Writes `script` to a new file, created exclusively (a name taken in the meantime moves on to
    // the next number). Nothing when the file cannot be written completely.
    std::optional<std::filesystem::path> Write(const std::string& script,
                                               const std::filesystem::path* avoid = nullptr);

    // Removes the files "lmsd<n>.lua" in the folder last written more than `age` ago: scripts and
    // answers an earlier run left behind. Never throws; returns how many went.
    int RemoveLeftovers(std::chrono::milliseconds age);

    // For tests: from now on the names are numbered in turn, the next being last + 1 (wrapping
    // after 2^32 - 1), so that a test can know them; Counter is the number last tried.
    void RestartCounterAt(std::uint32_t last);
    std::uint32_t Counter() const { return counter; }

private:
    std::uint64_t NextNumber();

    const std::filesystem::path folder;
    std::mutex randomMutex;
    std::random_device random;  // guarded by randomMutex
    std::atomic<bool> counted{false};
    std::atomic<std::uint32_t> counter{0};
};
