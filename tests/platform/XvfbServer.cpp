/*
 * Starts a private Xvfb with -displayfd and learns its display number from a pipe. Kill ends the
 * server with SIGKILL, reaps it, then writes this process's id into the display's lock file so
 * that no other server takes the number. The destructor removes that lock. Kill can run any number
 * of times, since pid goes to -1 after the first.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

}  // namespace

XvfbServer::XvfbServer() {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of the child. The dup2 onto descriptor 3 gives the child a
    // copy without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    // Xvfb tells its display number on descriptor 3 once it accepts connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb",     "-displayfd", "3", "-nolisten",  "tcp",
                          "-noreset", "-screen",    "0", "640x480x24", nullptr};
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read sees end of file if Xvfb exits without writing.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }

    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (poll(&readable, 1, kStartTimeoutMs) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        // The display is still empty here, so Kill ends the process without holding any number.
        Kill();
        throw std::runtime_error("Xvfb gave no display number");
    }
    display = ":" + number;
}

XvfbServer::~XvfbServer() {
    Kill();
    ReleaseDisplayNumber();
}

void XvfbServer::Kill() {
    if (pid <= 0) return;
    HoldDisplayNumber();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

std::string XvfbServer::LockFile() const { return "/tmp/.X" + display.substr(1) + "-lock"; }

// An X server skips a display whose lock file names a live process; a killed server leaves its
// lock behind, so naming this process in it keeps the number ours.
void XvfbServer::HoldDisplayNumber() {
    if (display.empty()) return;
    const std::string held = LockFile() + ".held";
    char text[16];
    // The pid right-aligned in ten characters plus a newline, 11 bytes, which is the layout X
    // servers use in their lock files.
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    const int fd = open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0444);
    if (fd < 0) return;
    const bool written = write(fd, text, static_cast<size_t>(length)) == length;
    close(fd);
    // Rename replaces the dead server's lock in one step. On any failure the temporary file is
    // removed.
    holdsDisplayNumber = written && std::rename(held.c_str(), LockFile().c_str()) == 0;
    if (!holdsDisplayNumber) std::remove(held.c_str());
}

void XvfbServer::ReleaseDisplayNumber() {
    if (holdsDisplayNumber) std::remove(LockFile().c_str());
    holdsDisplayNumber = false;
}
