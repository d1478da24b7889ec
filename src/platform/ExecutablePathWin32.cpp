#include "platform/WindowsApi.h"

#include <string>
#include <system_error>

#include "platform/ExecutablePath.h"

namespace platform {

std::filesystem::path GetExecutablePath() {
    // MAX_PATH is only where the search starts: installs in deep folders have longer paths.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "GetModuleFileNameW");
        }
        if (length < size) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.assign(path.size() * 2, L'\0');
    }
}

}  // namespace platform
