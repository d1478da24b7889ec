// Built into the native unit tests and into the Windows suite that runs under Wine.

#include <gtest/gtest.h>

#include "platform/Win32CopyDataDecision.h"

namespace {

using platform::CopyDataResult;
using namespace platform::win32;

struct CopyDataCase {
    bool sent;
    bool answeredYes;
    std::uint32_t lastError;
    bool windowStillExists;
    CopyDataResult expected;
};

TEST(DecideCopyDataResult, Table) {
    constexpr std::uint32_t kNotEnoughMemory = 8;  // an error with no meaning of its own here
    const CopyDataCase cases[] = {
        {true, true, 0, true, CopyDataResult::Taken},
        // A stale error from an earlier call means nothing once the send succeeded.
        {true, true, kErrorAccessDenied, true, CopyDataResult::Taken},
        {true, true, 0, false, CopyDataResult::Taken},  // taken, then the window closed
        // The window procedure returned FALSE: Lumetra took the message and would not run it.
        {true, false, 0, true, CopyDataResult::Declined},
        {true, false, kErrorAccessDenied, true, CopyDataResult::Declined},
        {false, false, kErrorTimeout, true, CopyDataResult::TimedOut},
        {false, false, 0, true, CopyDataResult::TimedOut},  // SMTO_ABORTIFHUNG on a hung window
        {false, false, kErrorAccessDenied, true, CopyDataResult::Refused},
        {false, false, kErrorInvalidWindowHandle, false, CopyDataResult::WindowGone},
        {false, false, kErrorInvalidWindowHandle, true, CopyDataResult::WindowGone},
        {false, false, kErrorTimeout, false, CopyDataResult::WindowGone},  // closed while we waited
        {false, false, kErrorAccessDenied, false, CopyDataResult::WindowGone},
        {false, false, 0, false, CopyDataResult::WindowGone},
        {false, false, kNotEnoughMemory, true, CopyDataResult::TimedOut},
    };
    for (const CopyDataCase& c : cases) {
        EXPECT_EQ(DecideCopyDataResult(c.sent, c.answeredYes, c.lastError, c.windowStillExists), c.expected)
            << "sent " << c.sent << ", answered yes " << c.answeredYes << ", error " << c.lastError << ", window "
            << c.windowStillExists;
    }
}

}  // namespace
