// A plugin started with standard input, output or error closed: the first file it opened took
// that descriptor (an eventfd of the log's writer became standard output, and names were echoed
// into it). Checked in a child process, whose descriptors the test may close.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/StandardDescriptors.h"

namespace {

std::string Target(int fd) {
    char buffer[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// Exit code of a child that closes `closed` (a bit per descriptor 0 to 2), opens what is
// missing, then an eventfd: 0 when every standard descriptor is open, each one closed is on the
// null device, and the eventfd took none of them.
int RunChild(unsigned closed) {
    const pid_t child = fork();
    if (child == 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            if (closed & (1u << fd)) close(fd);
        }
        platform::OpenMissingStandardDescriptors();
        const int event = eventfd(0, EFD_CLOEXEC);
        if (event <= 2) _exit(10);
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1) _exit(20 + fd);
            if ((closed & (1u << fd)) && Target(fd) != "/dev/null") _exit(30 + fd);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDevice) {
    for (unsigned closed : {0u, 1u, 2u, 4u, 3u, 6u, 7u}) {
        EXPECT_EQ(RunChild(closed), 0) << "closed mask " << closed;
    }
}

}  // namespace
