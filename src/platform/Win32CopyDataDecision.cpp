#include "platform/Win32CopyDataDecision.h"

namespace platform::win32 {

CopyDataResult DecideCopyDataResult(bool sent, bool answeredYes, std::uint32_t lastError, bool windowStillExists) {
    // A window procedure returns TRUE for a WM_COPYDATA it handled; FALSE is a no.
    if (sent) return answeredYes ? CopyDataResult::Taken : CopyDataResult::Declined;
    // A window that closed while we waited may leave any error behind; its absence says more.
    if (!windowStillExists || lastError == kErrorInvalidWindowHandle) return CopyDataResult::WindowGone;
    // User Interface Privilege Isolation: the window's owner runs at a higher integrity level.
    if (lastError == kErrorAccessDenied) return CopyDataResult::Refused;
    // ERROR_TIMEOUT when the bound passed; SMTO_ABORTIFHUNG gives up on a window that has not
    // pumped messages for 5 s and may leave 0 or ERROR_TIMEOUT. Any other error leaves a window
    // that exists and did not take the record without saying why: reported as not answering,
    // since "refused" would send the user after administrator rights on a mere guess.
    return CopyDataResult::TimedOut;
}

}  // namespace platform::win32
