/*
 * Writes a batch of files so that each one appears either whole or not at all. Only the last write
 * for each path is kept. Every file is first written in full to a temporary with a per-process
 * suffix, then all are renamed into place. If any temporary fails, all temporaries are removed
 * before anything is renamed. If a rename fails, the remaining temporaries are removed, and the
 * files already renamed keep their new content.
 */
#include "FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

void WriteWhole(const std::string& path, const std::string& text) {
    // O_TRUNC clears any temporary left over from an earlier run, and 0600 applies only when the
    // file is new.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot create", path);
    std::size_t written = 0;
    // The loop repeats because write may take only part of the text or be interrupted by a signal.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            Fail("cannot write", path);
        }
        written += static_cast<std::size_t>(n);
    }
    // A failure reported by close is treated as a failed write.
    if (::close(fd) != 0) Fail("cannot write", path);
}

}  // namespace

void WriteFilesAtomically(const std::vector<FileWrite>& writes) {
    std::vector<FileWrite> last;
    for (const FileWrite& write : writes) {
        // A later write to the same path replaces the earlier one and moves to the end. For
        // example, writes A1, B, A2 become B, A2.
        const auto same = std::find_if(last.begin(), last.end(), [&](const FileWrite& w) { return w.path == write.path; });
        if (same != last.end()) last.erase(same);
        last.push_back(write);
    }
    // The process id in the suffix keeps two processes writing the same path from sharing a
    // temporary.
    const std::string suffix = ".part" + std::to_string(::getpid());
    std::vector<std::string> temporaries;
    try {
        for (const FileWrite& write : last) {
            temporaries.push_back(write.path + suffix);
            WriteWhole(temporaries.back(), write.text);
        }
    } catch (...) {
        // The temporary that failed is already in the list, so it is removed along with the others
        // before the error is rethrown.
        for (const std::string& temporary : temporaries) ::unlink(temporary.c_str());
        throw;
    }
    for (std::size_t i = 0; i < last.size(); ++i) {
        // Each temporary sits beside its target, so the rename replaces the target within one
        // directory.
        if (::rename(temporaries[i].c_str(), last[i].path.c_str()) != 0) {
            const int error = errno;
            for (std::size_t j = i; j < last.size(); ++j) ::unlink(temporaries[j].c_str());
            errno = error;
            Fail("cannot rename into", last[i].path);
        }
    }
}
