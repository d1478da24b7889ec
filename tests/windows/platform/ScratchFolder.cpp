#include "ScratchFolder.h"

#include <process.h>

#include <fstream>
#include <iterator>

std::filesystem::path ScratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("lumetra-win32-tests-" + std::to_string(_getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void RemoveScratchFolder() {
    std::error_code ignored;  // a leftover in the prefix's temporary folder harms no later run
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}
