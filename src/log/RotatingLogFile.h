#pragma once
// The log's files in one folder: "<name>.0.log" is written, "<name>.1.log" up to the last kept
// index hold what came before. Files shift at the first write of a run and whenever the current
// file has grown past its bound. Any failure gives the log up for good, silently.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class RotatingLogFile {
public:
    RotatingLogFile(std::filesystem::path folder, std::string name, std::uintmax_t maxBytes, int keptFiles);

    // Appends `text` to the current file; the first call creates the folder, shifts the files
    // of earlier runs and starts a fresh file.
    void Append(const std::string& text) noexcept;

    bool GivenUp() const { return givenUp; }
    std::filesystem::path PathOf(int index) const;

private:
    void Open();
    void Shift();

    const std::filesystem::path folder;
    const std::string name;
    const std::uintmax_t maxBytes;
    const int keptFiles;
    std::ofstream file;
    std::uintmax_t size = 0;
    bool opened = false;
    bool givenUp = false;
};
