#pragma once
// Where a Windows path lies for the native engine: Wine maps drive letters to Unix folders
// (C: to the prefix's drive_c, Z: to /).

#include <string>

// The Unix path (UTF-8) of `windowsPath`. Throws std::runtime_error when this program does not
// run under Wine or Wine cannot map the path.
std::string UnixPathOf(const std::wstring& windowsPath);
