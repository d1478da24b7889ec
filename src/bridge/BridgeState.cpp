/*
 * Holds the process-wide bridge state, made once on first use and never freed. The script counter
 * starts from a time-seeded random number. The temporary folder is copied under the lock and
 * checked outside it.
 */
#include "bridge/BridgeState.h"

#include <cstdlib>
#include <ctime>
#include <system_error>
#include <utility>

#include "platform/Desktop.h"

namespace {

BridgeState* CreateBridgeState() {
    auto* state = new BridgeState();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    uint32_t first = static_cast<uint32_t>(std::rand());
    // Values above 999999 are lowered once: 1234567 becomes 234568.
    if (first > 999999) first -= 999999;
    state->RestartScriptCounterAt(first);
    state->executablePath = platform::GetExecutablePath();
    return state;
}

}  // namespace

BridgeState& GetBridgeState() {
    // A function-local static is initialised once even with concurrent callers, and the pointer is
    // never deleted, so the state outlives static destruction.
    static BridgeState* const state = CreateBridgeState();
    return *state;
}

std::filesystem::path BridgeState::TempFolder() const {
    std::filesystem::path folder;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        folder = tempFolder;
    }
    if (folder.empty()) return std::filesystem::temp_directory_path();
    // A named folder fails as the system's would: one that is not there is no folder at all.
    std::error_code error;
    // The error_code overload does not throw; the check's own error is passed on when there is
    // one, otherwise not_a_directory.
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::filesystem::filesystem_error("temporary folder", folder,
                                                error ? error : std::make_error_code(std::errc::not_a_directory));
    }
    return folder;
}

void BridgeState::UseTempFolder(std::filesystem::path folder) {
    const std::lock_guard<std::mutex> lock(mutex);
    tempFolder = std::move(folder);
}
