/*
 * Formats each log line as a local timestamp with milliseconds, followed by the event text with
 * control bytes escaped. Each line is appended to the opened file, or to stderr when no path was
 * given.
 */
#include "TextLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <stdexcept>

namespace {

std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same now as the seconds, so the two parts agree.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // The 19-character date and time plus ".mmm" make 23 characters, well within the 32-byte
    // buffer.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(millis));
    return text;
}

std::string OneLine(const std::string& line) {
    std::string shown;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a newline becomes \x0a.
        if (byte < 0x20 || byte == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

TextLog::TextLog(const std::string& path) {
    if (path.empty()) return;
    file.open(path, std::ios::app);
    if (!file) throw std::runtime_error("cannot open the log file " + path);
}

void TextLog::Write(const std::string& line) {
    std::ostream& out = file.is_open() ? static_cast<std::ostream&>(file) : std::cerr;
    // std::endl flushes each line, so it reaches the file even if the process ends abruptly.
    out << Timestamp() << ' ' << OneLine(line) << std::endl;
}
