// The key-title rule on any object name: the title is the name itself, or its blank-separated
// words one per line, so turning the line feeds back into blanks gives the name again (less a
// trailing blank, which gives no word).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/KeyTitle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string title = FormatKeyTitle(name);
    if (name.find('\n') != std::string::npos) return 0;

    std::string joined = title;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    if (joined != name && joined + ' ' != name) std::abort();
    return 0;
}
