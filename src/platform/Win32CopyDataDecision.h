#pragma once
// How the Windows backend names the fate of a WM_COPYDATA sent with SendMessageTimeoutW. Kept
// apart from <windows.h> so that every build can test the decision; the error numbers are
// Windows' own (DesktopWin32.cpp checks them against the SDK's names).

#include <cstdint>

#include "platform/CopyDataResult.h"

namespace platform::win32 {

inline constexpr std::uint32_t kErrorAccessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kErrorInvalidWindowHandle = 1400;  // ERROR_INVALID_WINDOW_HANDLE
inline constexpr std::uint32_t kErrorTimeout = 1460;              // ERROR_TIMEOUT

// `sent` is SendMessageTimeoutW's return value being non-zero, `answeredYes` the message's result
// (what the window procedure returned) being non-zero, `lastError` GetLastError() read right after
// a failed call, `windowStillExists` IsWindow() asked after it.
CopyDataResult DecideCopyDataResult(bool sent, bool answeredYes, std::uint32_t lastError, bool windowStillExists);

}  // namespace platform::win32
