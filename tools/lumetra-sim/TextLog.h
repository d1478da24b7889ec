#pragma once
// The stand-in's human-readable log: one time-stamped line per event, to a file or to stderr.

#include <fstream>
#include <string>

class TextLog {
public:
    // An empty path logs to stderr; otherwise lines are appended to the file (throws when it
    // cannot be opened).
    explicit TextLog(const std::string& path);

    // Writes "<local time with milliseconds> <line>"; control bytes in `line` are shown as \xNN so
    // that every event stays on one line.
    void Write(const std::string& line);

private:
    std::ofstream file;
};
