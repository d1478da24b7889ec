#include <io.h>
#include <cstdio>

#include "platform/StandardDescriptors.h"

namespace platform {

void OpenMissingStandardDescriptors() noexcept {
    // Without a console or redirection the C runtime's descriptors 0 to 2 are not open (their
    // streams have no descriptor): point them at the null device, so that writes go nowhere
    // instead of failing, and no file the process opens later takes their place.
    FILE* streams[3] = {stdin, stdout, stderr};
    const char* modes[3] = {"r", "w", "w"};
    for (int fd = 0; fd <= 2; ++fd) {
        if (_fileno(streams[fd]) >= 0) continue;
        FILE* reopened = nullptr;
        if (freopen_s(&reopened, "NUL", modes[fd], streams[fd]) != 0) continue;
    }
}

}  // namespace platform
