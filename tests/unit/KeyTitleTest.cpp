/*
 * Checks FormatKeyTitle's line breaking and its word-by-word echo to standard output. It also
 * checks SplitString's token rules and the exact matching of GetActionKind. The echo runs on its
 * own thread, so the echo test drains it with Flush before and after capturing.
 */
#include <gtest/gtest.h>

#include "log/StandardOutputEcho.h"
#include "plugin/ActionKind.h"
#include "plugin/KeyTitle.h"
#include "text/SplitString.h"

namespace {

// "Scene" followed by one word that starts with a digit, or a sign and a digit, stays on one line.
// Any other space becomes a line break: two spaces give an empty line, a trailing space is
// dropped, and a leading space gives an empty first line.
TEST(FormatKeyTitle, Table) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Intro", "Intro"},
        {"Scene 2", "Scene 2"},
        {"Scene -3", "Scene -3"},
        {"Scene 7b", "Scene 7b"},
        {"Scene +4", "Scene +4"},
        {"Scene 99999999999999999999", "Scene 99999999999999999999"},
        {"Main Stage", "Main\nStage"},
        {"2 Scene", "2\nScene"},
        {"Scene 2 Left", "Scene\n2\nLeft"},
        {"Scene  2", "Scene\n\n2"},
        {"Scene ", "Scene"},
        {" Scene", "\nScene"},
        {"Scene -", "Scene\n-"},
        {"Überblick Totale", "Überblick\nTotale"},
    };
    for (const auto& [name, title] : cases) EXPECT_EQ(FormatKeyTitle(name), title) << name;
}

TEST(FormatKeyTitle, EchoesEachWordToStandardOutput) {
    StandardOutputEcho::Process().Flush(std::chrono::seconds(10));  // what earlier tests echoed
    testing::internal::CaptureStdout();
    FormatKeyTitle("Main Stage");
    StandardOutputEcho::Process().Flush(std::chrono::seconds(10));  // the echo writes on a thread of its own
    // Each word is echoed on a line of its own, so "Main Stage" gives two lines.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Main\nStage\n");
}

// A trailing separator adds no empty token ("a|" gives {"a"}), but a leading one does. So "" gives
// no tokens and "||" gives two empty tokens, not three.
TEST(SplitString, Table) {
    using Tokens = std::vector<std::string>;
    const std::pair<std::string, Tokens> cases[] = {
        {"a|b|c", {"a", "b", "c"}}, {"a||b", {"a", "", "b"}}, {"|a", {"", "a"}},
        {"a|", {"a"}},              {"|", {""}},              {"", {}},
        {"||", {"", ""}},
    };
    for (const auto& [text, expected] : cases) {
        Tokens tokens;
        SplitString(text, '|', tokens);
        EXPECT_EQ(tokens, expected) << text;
    }
}

TEST(SplitString, AppendsAndNeverClears) {
    std::vector<std::string> tokens = {"kept"};
    SplitString("x|y", '|', tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"kept", "x", "y"}));
}

// Matching is case-sensitive and allows no extra or missing characters; anything else is Other.
TEST(GetActionKind, ExactIdentifiersOnly) {
    EXPECT_EQ(GetActionKind("com.korvane.lumetra.scene"), ActionKind::Scene);
    EXPECT_EQ(GetActionKind("com.korvane.lumetra.hotkey"), ActionKind::Hotkey);
    EXPECT_EQ(GetActionKind("com.korvane.lumetra.output"), ActionKind::Output);
    for (const char* other : {"", "com.korvane.lumetra.Scene", "com.korvane.lumetra.scene ", "com.korvane.lumetra",
                              "com.korvane.lumetra.scenes"}) {
        EXPECT_EQ(GetActionKind(other), ActionKind::Other) << other;
    }
}

}  // namespace
