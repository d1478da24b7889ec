/*
 * Chooses the folder and names of the temporary script and answer files and writes them. NextPath
 * draws numbers until a name is free and differs from `avoid`. Write creates the file exclusively
 * and moves to a new name when one was taken meanwhile. RemoveLeftovers clears old files that fit
 * the same name pattern.
 */
#include "bridge/ScriptFiles.h"

#include <system_error>
#include <utility>

#include "platform/NewFile.h"

ScriptFiles::ScriptFiles(std::filesystem::path folder) : folder(std::move(folder)) {}

void ScriptFiles::RestartCounterAt(std::uint32_t last) {
    counter = last;
    counted = true;
}

std::uint64_t ScriptFiles::NextNumber() {
    // Once RestartCounterAt has run, names count up from its value: after RestartCounterAt(7) the
    // next name is lmsd8.lua.
    if (counted) return ++counter;
    // Not a generator seeded once: its later numbers would follow from the names it has given.
    const std::lock_guard<std::mutex> lock(randomMutex);
    // Two draws, the first shifted into the upper 32 bits.
    return (static_cast<std::uint64_t>(random()) << 32) | random();
}

std::filesystem::path ScriptFiles::Folder() const {
    if (folder.empty()) return std::filesystem::temp_directory_path();
    // A named folder fails as the system's would: one that is not there is no folder at all.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::filesystem::filesystem_error("temporary folder", folder,
                                                error ? error : std::make_error_code(std::errc::not_a_directory));
    }
    return folder;
}

int ScriptFiles::RemoveLeftovers(std::chrono::milliseconds age) {
    int removed = 0;
    try {
        std::error_code error;
        const auto now = std::filesystem::file_time_type::clock::now();
        for (std::filesystem::directory_iterator it(Folder(), error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Only lmsd<digits>.lua counts, with at least one digit after the prefix, so lmsd.lua
            // and lmsdx1.lua are left alone.
            if (name.size() <= 8 || name.compare(0, 4, "lmsd") != 0 ||
                name.compare(name.size() - 4, 4, ".lua") != 0 ||
                name.find_first_not_of("0123456789", 4) != name.size() - 4) {
                continue;
            }
            std::error_code fileError;
            const auto written = std::filesystem::last_write_time(it->path(), fileError);
            // A file whose time cannot be read, or that is no older than `age`, stays.
            if (fileError || now - written <= age) continue;
            if (std::filesystem::remove(it->path(), fileError)) ++removed;
        }
    } catch (const std::exception&) {
        // No folder: nothing left over either.
    }
    return removed;
}

std::filesystem::path ScriptFiles::NextPath(const std::filesystem::path* avoid) {
    const std::filesystem::path base = Folder();
    for (;;) {
        std::filesystem::path path = base / ("lmsd" + std::to_string(NextNumber()) + ".lua");
        if (avoid != nullptr && path == *avoid) continue;
        // symlink_status looks at a link itself, so a dangling link also takes the name. This
        // overload throws on error.
        if (std::filesystem::exists(std::filesystem::symlink_status(path))) continue;
        return path;
    }
}

std::optional<std::filesystem::path> ScriptFiles::Write(const std::string& script,
                                                        const std::filesystem::path* avoid) {
    for (;;) {
        std::filesystem::path path = NextPath(avoid);
        try {
            // Any result but Created loops to a fresh name; a system error gives up with nothing.
            if (platform::WriteNewTextFile(path, script) == platform::NewFileResult::Created) return path;
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
}
