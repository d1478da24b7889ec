#pragma once
// A failure of work that runs again and again on a timer: logged once, and again only when its
// reason changes or after the work has succeeded in between. Used by one thread at a time.

#include <string>

class RepeatingFailure {
public:
    explicit RepeatingFailure(std::string subject) : subject(std::move(subject)) {}

    // Logs "<subject> failed: <reason>" as a warning unless it is the same failure as last time.
    void Failed(const std::string& reason);
    void Succeeded() { lastReason.clear(); }

private:
    std::string subject;
    std::string lastReason;
};
