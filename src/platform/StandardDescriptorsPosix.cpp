#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/StandardDescriptors.h"

namespace platform {

void OpenMissingStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one, as those below it are open.
        const int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

}  // namespace platform
