// Lumetra's window title, which any program can set on a window of that class. Checks what the
// parse promises: the scene is the text before the first marker, and every output name is a
// trimmed piece of the first bracketed list, without a separator in it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge/AppWindow.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string title(reinterpret_cast<const char*>(data), size);
    AppWindowInfo info;
    const bool found = ParseAppTitle(title, info);

    const std::size_t marker = title.find(kAppTitleMarker);
    Require(found == (marker != std::string::npos));
    if (!found) {
        Require(info.sceneName.empty() && info.outputNames.empty());
        return 0;
    }
    Require(info.sceneName == title.substr(0, marker));
    for (const std::string& name : info.outputNames) {
        Require(name.find('|') == std::string::npos && name.find(']') == std::string::npos);
        Require(name.empty() || (name.front() != ' ' && name.back() != ' '));
        Require(title.find(name, marker) != std::string::npos);
    }
    return 0;
}
