/*
 * Turns each Delivery value into the words logged for it; Declined and NotRun both ask about
 * scripting, as in both the window took the announcement but the script did not run.
 */
#include "bridge/Delivery.h"

const char* DescribeDelivery(Delivery delivery) {
    switch (delivery) {
        case Delivery::Taken: return "taken";
        case Delivery::Declined: return "Lumetra would not run the script: is scripting on?";
        case Delivery::NotRun: return "Lumetra did not run the script: is scripting on?";
        case Delivery::TimedOut: return "timed out: Lumetra did not answer";
        case Delivery::Refused: return "refused: Lumetra runs with higher rights than the plugin";
        case Delivery::WindowGone: return "Lumetra's window went away";
        case Delivery::NoLumetra: return "Lumetra is not running";
        case Delivery::NoScript: return "script template missing or empty";
        case Delivery::NotWritten: return "script file could not be written";
        case Delivery::TooLate: return "not sent: Lumetra was busy for too long";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}
