// Exclusive file creation on Windows through the C runtime's wide calls: _O_EXCL makes the name
// ours alone (CREATE_NEW beneath it), and _O_TEXT writes every LF as CR LF.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/NewFile.h"

namespace platform {

namespace {

[[noreturn]] void ThrowErrno(int error, const char* what, const std::filesystem::path& path) {
    // u8string, not string: the ANSI code page may have no letters for the path.
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.u8string());
}

[[noreturn]] void RemoveAndThrow(int error, const std::filesystem::path& path) {
    _wunlink(path.c_str());
    ThrowErrno(error, "cannot write", path);
}

}  // namespace

NewFileResult WriteNewTextFile(const std::filesystem::path& path, const std::string& text) {
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        if (errno == EEXIST) return NewFileResult::NameTaken;
        ThrowErrno(errno, "cannot create", path);
    }
    // In text mode _write reports the bytes taken from our buffer, not the CRs it added.
    std::size_t written = 0;
    while (written < text.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(text.size() - written, 1u << 30));
        const int n = _write(fd, text.data() + written, chunk);
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            _close(fd);
            RemoveAndThrow(error, path);
        }
        written += static_cast<std::size_t>(n);
    }
    if (_close(fd) != 0) RemoveAndThrow(errno, path);
    return NewFileResult::Created;
}

}  // namespace platform
