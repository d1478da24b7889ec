#include <cstdio>

#include "platform/StandardDescriptors.h"

namespace platform {

void OpenMissingStandardDescriptors() noexcept {
    // Without a console or redirection the C runtime's streams 0 to 2 have no descriptor: point
    // them at the null device, so that writes go nowhere instead of failing, and no file the
    // process opens later takes their place.
    FILE* streams[3] = {stdin, stdout, stderr};
    const char* modes[3] = {"r", "w", "w"};
    for (int fd = 0; fd <= 2; ++fd) {
        if (_fileno(streams[fd]) >= 0) continue;
        // Nothing more to do when even that fails: the stream stays as it was.
        [[maybe_unused]] FILE* reopened = std::freopen("NUL", modes[fd], streams[fd]);
    }
}

}  // namespace platform
