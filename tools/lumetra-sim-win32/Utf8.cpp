/*
 * Converts between UTF-8 and UTF-16 with the Windows conversion calls, using two passes each: one
 * to measure and one to fill.
 */
#include "Utf8.h"

#include <windows.h>

std::wstring Widen(const std::string& utf8) {
    // A zero length would make the conversion call fail, so empty input returns early.
    if (utf8.empty()) return L"";
    const int length = static_cast<int>(utf8.size());
    // The explicit length means no terminator is counted and embedded nulls are kept; with a null
    // buffer the call returns the needed UTF-16 unit count.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return "";
    const int length = static_cast<int>(wide.size());
    // This measuring pass works the same way as in Widen, but counts UTF-8 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}
