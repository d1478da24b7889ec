/*
 * Checks DescribeFailedEvent against a table of message texts. It quotes the event name only when
 * the text is a JSON object whose "event" is a non-empty string, and otherwise falls back to a
 * generic phrase.
 */
#include <gtest/gtest.h>

#include "streamdeck/EventFailure.h"

namespace {

TEST(DescribeFailedEvent, NamesTheEventWhenTheTextHasOne) {
    const std::string deep(100000, '[');
    // The last case shows the length cut: a 100-letter event name comes back as its first 64
    // letters followed by "...".
    const std::pair<std::string, std::string> cases[] = {
        {R"({"event":"keyDown","context":"c"})", R"(event "keyDown" failed: boom)"},
        {R"({"event":"willAppear","payload":{"settings":[1,2]}})", R"(event "willAppear" failed: boom)"},
        {"not json", "inbound message failed: boom"},
        {R"(["keyDown"])", "inbound message failed: boom"},
        {R"({"event":7})", "inbound message failed: boom"},
        {R"({"event":""})", "inbound message failed: boom"},
        {deep, "inbound message failed: boom"},
        {"{\"event\":\"" + std::string(100, 'e') + "\"}", "event \"" + std::string(64, 'e') + "...\" failed: boom"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(DescribeFailedEvent(text, "boom"), expected) << text;
}

}  // namespace
