/*
 * Creates the file with one exclusive open, then writes it in full, unlinking it again when a
 * write or the close fails, so a caller sees either a whole file or an exception.
 */
#include "platform/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

[[noreturn]] void ThrowErrno(const char* what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path.string());
}

}  // namespace

NewFileResult WriteNewTextFile(const std::filesystem::path& path, const std::string& text) {
    // With O_CREAT, O_EXCL fails with EEXIST on any existing name, a dangling link included; mode
    // 0600 leaves group and others no access.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return NewFileResult::NameTaken;
        ThrowErrno("cannot create", path);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close and unlink may overwrite errno, so the write's error is saved and put back
            // before ThrowErrno reads it.
            int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = error;
            ThrowErrno("cannot write", path);
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a write error that surfaced late, so it is checked like a write.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(path.c_str());
        errno = error;
        ThrowErrno("cannot write", path);
    }
    return NewFileResult::Created;
}

}  // namespace platform
