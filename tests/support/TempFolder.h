#pragma once
// The tests' one temporary-folder fixture: a fresh folder of this process's own under the
// temporary folder, removed with the object, and whole-file reads and writes.

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

class TempFolder {
public:
    // `leaf`, when given, is a folder inside the fresh one that `path` names, for tests that need
    // its parent too (`root`).
    explicit TempFolder(const std::string& leaf = "") {
        static std::atomic<int> count{0};
        root = std::filesystem::temp_directory_path() /
               ("lumetra-test-" + std::to_string(ProcessId()) + "-" + std::to_string(count++));
        std::error_code ignored;  // a leftover of an earlier process with this id
        std::filesystem::remove_all(root, ignored);
        path = leaf.empty() ? root : root / std::filesystem::u8path(leaf);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;  // a leftover harms no later run
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path root;
    std::filesystem::path path;

private:
    static int ProcessId() {
#ifdef _WIN32
        return _getpid();
#else
        return ::getpid();
#endif
    }
};
