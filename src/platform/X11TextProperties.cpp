/*
 * Pulls the class name out of a WM_CLASS value and widens Latin-1 title bytes to UTF-8.
 */
#include "platform/X11TextProperties.h"

namespace x11 {

std::string ClassFromWmClass(const std::string& value) {
    const std::size_t instanceEnd = value.find('\0');
    // No NUL means not even an instance part, so there is no class.
    if (instanceEnd == std::string::npos) return "";
    const std::size_t classStart = instanceEnd + 1;
    // Without a second NUL, find gives npos and substr takes the rest of the value.
    return value.substr(classStart, value.find('\0', classStart) - classStart);
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8 += c;
        } else {
            // Bytes 0x80 to 0xFF become two bytes: 0xE9 gives 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

}  // namespace x11
