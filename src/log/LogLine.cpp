/*
 * Builds the log's formatters, which write UTC time, a level word through a custom '*' flag, and
 * the text. ReadableCause turns any cause bytes into one line of valid UTF-8. It escapes control
 * characters and keeps each sequence that SequenceLength accepts.
 */
#include "log/LogLine.h"

#include <cstdio>

#include <spdlog/pattern_formatter.h>

namespace plugin_log {
namespace {

// The level as the log spells it: INFO, WARNING, ERROR.
class LevelWord final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // err and critical give ERROR, warn gives WARNING, and every lower level gives INFO.
        const char* word = msg.level >= spdlog::level::err ? "ERROR" : msg.level == spdlog::level::warn ? "WARNING" : "INFO";
        dest.append(word, word + std::char_traits<char>::length(word));
    }
    std::unique_ptr<spdlog::custom_flag_formatter> clone() const override { return std::make_unique<LevelWord>(); }
};

std::unique_ptr<spdlog::formatter> Formatter(const std::string& pattern, const char* lineEnd) {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc, lineEnd);
    formatter->add_flag<LevelWord>('*').set_pattern(pattern);
    return formatter;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    // Leads C0, C1 and F5 and above are rejected. Narrower second-byte ranges for E0, ED, F0 and
    // F4 reject overlong forms, surrogates and values above U+10FFFF. Example: ED A0 80 fails at
    // A0.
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
    // A sequence cut off by the end of the text counts as invalid.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string ReadableCause(const std::string& cause) {
    std::string line;
    for (std::size_t at = 0; at < cause.size();) {
        // The check comes before each character, so the cut falls between characters and the kept
        // part may pass kLongestCause by a few bytes. "..." is added only when input remains.
        if (line.size() >= kLongestCause) {
            line += "...";
            break;
        }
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
                // One U+FFFD per bad byte, and the next byte is then tried on its own, so ED A0 80
                // gives three.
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
    return line;
}

std::unique_ptr<spdlog::formatter> FileLineFormatter() { return Formatter("%Y-%m-%dT%H:%M:%S.%eZ %* %v", "\n"); }

std::unique_ptr<spdlog::formatter> ForwardedLineFormatter() { return Formatter("%* %v", ""); }

}  // namespace plugin_log
