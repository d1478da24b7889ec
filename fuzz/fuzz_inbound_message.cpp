// One inbound WebSocket text message through the dispatch, as the connection's message handler
// runs it: whatever the text, at most one operation is called and nothing but an exception
// (which the handler discards) comes back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "streamdeck/EventDispatch.h"
#include "support/RecordingPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordingPlugin plugin;
    try {
        DispatchEvent(plugin, std::string(reinterpret_cast<const char*>(data), size));
    } catch (...) {
    }
    if (plugin.Calls().size() > 1) std::abort();
    return 0;
}
