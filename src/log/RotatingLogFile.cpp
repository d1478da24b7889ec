/*
 * Writes text to the file at index 0, and on each open moves older files up one index. It rotates
 * to a fresh file once the bytes written reach the bound. Any error sets givenUp, and every later
 * Append then returns at once.
 */
#include "log/RotatingLogFile.h"

#include <system_error>
#include <utility>

RotatingLogFile::RotatingLogFile(std::filesystem::path folder, std::string name, std::uintmax_t maxBytes,
                                 int keptFiles)
    : folder(std::move(folder)), name(std::move(name)), maxBytes(maxBytes), keptFiles(keptFiles) {}

std::filesystem::path RotatingLogFile::PathOf(int index) const {
    return folder / std::filesystem::u8path(name + "." + std::to_string(index) + ".log");
}

void RotatingLogFile::Shift() {
    std::error_code ignored;
    // With keptFiles 3, index 2 is removed, then 1 is renamed to 2 and 0 to 1, which frees index
    // 0.
    std::filesystem::remove(PathOf(keptFiles - 1), ignored);
    for (int index = keptFiles - 2; index >= 0; --index) {
        if (std::filesystem::exists(PathOf(index), ignored)) std::filesystem::rename(PathOf(index), PathOf(index + 1), ignored);
    }
}

void RotatingLogFile::Open() {
    Shift();
    file.open(PathOf(0), std::ios::binary | std::ios::trunc);
    size = 0;
    if (!file.is_open()) givenUp = true;
}

void RotatingLogFile::Append(const std::string& text) noexcept {
    try {
        if (givenUp) return;
        if (!opened) {
            opened = true;
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error) {
                givenUp = true;
                return;
            }
            Open();
            if (givenUp) return;
        }
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.flush();
        if (!file) {
            givenUp = true;
            file.close();
            return;
        }
        size += text.size();
        // size counts only this run's writes, and the write that reaches maxBytes is kept whole,
        // so a file can exceed the bound by one text.
        if (size >= maxBytes) {
            file.close();
            Open();
        }
    } catch (...) {
        givenUp = true;
    }
}
