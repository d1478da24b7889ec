/*
 * Opens the path without following a final link or waiting on a FIFO, then judges type and size
 * with fstat on that same descriptor. It reads to end of file in 64 KiB chunks and stops with
 * TooLarge once the cap is passed. A small owner closes the descriptor on every return or throw.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/SmallFile.h"

namespace platform {

namespace {

// Closes the descriptor when it leaves scope, so each return or exception after the open releases
// it.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int fd) : fd(fd) {}
    ~OpenDescriptor() { ::close(fd); }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    const int fd;
};

[[noreturn]] void ThrowReadError(const char* what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

}  // namespace

SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    SmallFile file;
    // O_NONBLOCK: opening a FIFO with no writer, or a device, must not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return file;
        // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
        if (errno == ELOOP) {
            file.status = SmallFile::NotRegular;
            return file;
        }
        ThrowReadError("cannot open", path);
    }
    const OpenDescriptor closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowReadError("cannot examine", path);
    if (!S_ISREG(info.st_mode)) {
        file.status = SmallFile::NotRegular;
        return file;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        file.status = SmallFile::TooLarge;
        return file;
    }
    // Read until the end, not for st_size bytes: the file may still grow, though never past the cap.
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowReadError("cannot read", path);
        if (n == 0) break;
        // Checked before appending, so bytes never pass the cap: with a cap of 100, 90 bytes held
        // and a 20-byte read sum to 110, so all is dropped and TooLarge returned.
        if (file.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            file.bytes.clear();
            file.status = SmallFile::TooLarge;
            return file;
        }
        file.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    file.status = SmallFile::Read;
    return file;
}

}  // namespace platform
