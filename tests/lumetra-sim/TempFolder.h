/*
 * Creates a unique directory under the system temp folder, named from the process id and a
 * process-wide counter, and removes the whole tree in the destructor, ignoring errors. Tests work
 * in `path`, which is a subfolder of `root` when a leaf is given. Write and Read are static binary
 * whole-file helpers that report no failure; Read of a missing file yields an empty string.
 */
#pragma once
// A fresh folder for one test's files, removed with it.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempFolder {
public:
    explicit TempFolder(const std::string& leaf = "") {
        // Atomic, so folders made on different threads still get distinct numbers.
        static std::atomic<int> count{0};
        root = std::filesystem::temp_directory_path() /
               ("lumetra-sim-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        path = leaf.empty() ? root : root / leaf;
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root;
    std::filesystem::path path;
};
