#include "ScratchFolder.h"

#include "support/TempFolder.h"

namespace {

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

}  // namespace

std::filesystem::path ScratchFolder() { return Folder().path; }

void RemoveScratchFolder() {
    std::error_code ignored;  // a leftover in the prefix's temporary folder harms no later run
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

std::string ReadBytes(const std::filesystem::path& path) { return TempFolder::Read(path); }

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    TempFolder::Write(path, bytes);
}
