// Reading with the wide Win32 calls: FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself
// instead of what it points to, and FILE_FLAG_BACKUP_SEMANTICS opens a folder; both are then
// refused by their attributes.

#include "platform/WindowsApi.h"

#include <system_error>

#include "platform/SmallFile.h"

namespace platform {

namespace {

class OpenHandle {
public:
    explicit OpenHandle(HANDLE handle) : handle(handle) {}
    ~OpenHandle() { CloseHandle(handle); }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;
    const HANDLE handle;
};

[[noreturn]] void ThrowReadError(const char* what, const std::filesystem::path& path) {
    // u8string, not string: the ANSI code page may have no letters for the path.
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            std::string(what) + " " + path.u8string());
}

}  // namespace

SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    SmallFile file;
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return file;
        ThrowReadError("cannot open", path);
    }
    const OpenHandle closer(opened);
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        file.status = SmallFile::NotRegular;
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(opened, &info)) ThrowReadError("cannot examine", path);
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        file.status = SmallFile::NotRegular;
        return file;
    }
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxBytes) {
        file.status = SmallFile::TooLarge;
        return file;
    }
    // Read until the end, not for the size looked at: the file may still grow, though never past the cap.
    char chunk[64 * 1024];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(opened, chunk, sizeof chunk, &n, nullptr)) ThrowReadError("cannot read", path);
        if (n == 0) break;
        if (file.bytes.size() + n > maxBytes) {
            file.bytes.clear();
            file.status = SmallFile::TooLarge;
            return file;
        }
        file.bytes.append(chunk, n);
    }
    file.status = SmallFile::Read;
    return file;
}

}  // namespace platform
