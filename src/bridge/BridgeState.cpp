#include "bridge/BridgeState.h"

#include <cstdlib>
#include <ctime>

#include "platform/Desktop.h"

namespace {

BridgeState* CreateBridgeState() {
    auto* state = new BridgeState();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    uint32_t first = static_cast<uint32_t>(std::rand());
    if (first > 999999) first -= 999999;
    state->scriptCounter = first;
    state->executablePath = platform::GetExecutablePath();
    return state;
}

}  // namespace

BridgeState& GetBridgeState() {
    static BridgeState* const state = CreateBridgeState();
    return *state;
}
