/*
 * Sets the slow flag from one hand-over: answered outcomes compare elapsed time with quick, a
 * timeout always sets it, and the other outcomes leave it unchanged.
 */
#include "bridge/HandOverPace.h"

void HandOverPace::Note(Clock::time_point began, Clock::time_point ended, Delivery delivery) {
    switch (delivery) {
        case Delivery::Taken:
        case Delivery::Declined:
        case Delivery::NotRun:
        case Delivery::Refused:
            slow = ended - began > quick;
            return;
        case Delivery::TimedOut:
            slow = true;
            return;
        case Delivery::WindowGone:
        case Delivery::NoLumetra:
        case Delivery::NoScript:
        case Delivery::NotWritten:
        case Delivery::TooLate:
            return;
    }
}
