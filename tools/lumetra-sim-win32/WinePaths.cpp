/*
 * Maps Windows paths to Unix paths through an export that only Wine's kernel32 provides, looked up
 * at run time.
 */
#include "WinePaths.h"

#include <windows.h>

#include <stdexcept>

#include "Utf8.h"

namespace {

// Wine's own export from kernel32; the name it returns lives on the process heap.
using UnixFileNameFunction = char*(CDECL*)(const wchar_t*);

UnixFileNameFunction WineUnixFileName() {
    // The function-local static is resolved once, on the first call. If the export is missing it
    // stays null, so every call throws.
    static const auto function = reinterpret_cast<UnixFileNameFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (function == nullptr) throw std::runtime_error("not running under Wine: no wine_get_unix_file_name");
    return function;
}

}  // namespace

std::string UnixPathOf(const std::wstring& windowsPath) {
    char* unixPath = WineUnixFileName()(windowsPath.c_str());
    // A null result means Wine has no mapping for this path.
    if (unixPath == nullptr) throw std::runtime_error("Wine cannot map " + Narrow(windowsPath));
    std::string result(unixPath);
    // The name is copied into a std::string first and only then freed, since it lives on the
    // process heap.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}
