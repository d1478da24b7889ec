#include "log/LogLine.h"

#include <cstdint>
#include <cstdio>

namespace plugin_log {
namespace {

// "YYYY-MM-DDTHH:MM:SS.mmmZ"
constexpr std::size_t kTimeLength = 24;

const char* LevelName(Level level) {
    switch (level) {
        case Level::Info:
            return "INFO";
        case Level::Warning:
            return "WARNING";
        case Level::Error:
            return "ERROR";
    }
    return "INFO";
}

// Days since 1970-01-01 to the proleptic Gregorian date; no gmtime, which is not thread-safe
// everywhere and spelled differently on Windows.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

std::string FormatTime(std::chrono::system_clock::time_point time) {
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::int64_t msPerDay = 86400000;
    std::int64_t days = ms / msPerDay;
    std::int64_t msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        days -= 1;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(year),
                  month, day, static_cast<long long>(msOfDay / 3600000), static_cast<long long>(msOfDay / 60000 % 60),
                  static_cast<long long>(msOfDay / 1000 % 60), static_cast<long long>(msOfDay % 1000));
    return text;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

void AppendCause(std::string& line, const std::string& cause) {
    for (std::size_t at = 0; at < cause.size();) {
        const unsigned char c = static_cast<unsigned char>(cause[at]);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            line += escaped;
        } else {
            const std::size_t length = SequenceLength(cause, at);
            if (length == 0) {
                line += "\xEF\xBF\xBD";
                at += 1;
                continue;
            }
            line.append(cause, at, length);
            at += length;
            continue;
        }
        at += 1;
    }
}

}  // namespace

std::string FormatLogLine(std::chrono::system_clock::time_point time, Level level, const std::string& cause) {
    std::string line = FormatTime(time);
    line += ' ';
    line += LevelName(level);
    line += ' ';
    AppendCause(line, cause);
    return line;
}

std::string ForwardedPart(const std::string& line) {
    if (line.size() <= kTimeLength + 1) return {};
    std::string rest = line.substr(kTimeLength + 1);
    if (rest.rfind("WARNING ", 0) == 0 || rest.rfind("ERROR ", 0) == 0) return rest;
    return {};
}

}  // namespace plugin_log
