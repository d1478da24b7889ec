/*
 * Turns each copy-data result into the short words used in log lines.
 */
#include "platform/CopyDataResult.h"

namespace platform {

const char* DescribeCopyDataResult(CopyDataResult result) {
    switch (result) {
        case CopyDataResult::Taken: return "taken";
        case CopyDataResult::Declined: return "declined";
        case CopyDataResult::TimedOut: return "timed out";
        case CopyDataResult::Refused: return "refused";
        case CopyDataResult::WindowGone: return "window gone";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "unknown";
}

}  // namespace platform
