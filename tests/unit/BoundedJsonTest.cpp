/*
 * Checks that ParseBoundedJson refuses text whose arrays and objects open deeper than
 * kMaxJsonNesting, and that two input paths use it: a Stream Deck message through DispatchEvent
 * and a script output file through LookForAnswer. A table of nesting cases is run in both modes:
 * the throwing mode, and the one given false that marks failure with a discarded value. A plain
 * syntax error must still surface as the parser's own error, so depth refusals stay
 * distinguishable from bad JSON.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "bridge/ScriptOutput.h"
#include "streamdeck/EventDispatch.h"
#include "support/RecordingPlugin.h"
#include "support/TestFolders.h"
#include "text/BoundedJson.h"

namespace {

// Nested(3) gives "[[[]]]": depth opening brackets and then as many closing ones, so the text
// nests exactly depth levels.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct NestingCase {
    const char* name;
    std::string text;
    // True when the text must parse in both modes; false when both modes must refuse it.
    bool within;
};

// The name alone: the texts run to a thousand bytes.
void PrintTo(const NestingCase& nestingCase, std::ostream* out) { *out << nestingCase.name; }

class NestingTable : public testing::TestWithParam<NestingCase> {};

TEST_P(NestingTable, OnlyOpenArraysAndObjectsCount) {
    if (GetParam().within) {
        // Within the limit the result equals the unbounded parser's, so the bound changes nothing
        // about text it accepts.
        EXPECT_EQ(ParseBoundedJson(GetParam().text), nlohmann::json::parse(GetParam().text));
        EXPECT_FALSE(ParseBoundedJson(GetParam().text, false).is_discarded());
    } else {
        // A depth refusal throws std::invalid_argument, unlike bad syntax, which throws nlohmann's
        // parse_error.
        EXPECT_THROW(ParseBoundedJson(GetParam().text), std::invalid_argument);
        EXPECT_TRUE(ParseBoundedJson(GetParam().text, false).is_discarded());
    }
}

// objects_count_too puts kMaxJsonNesting arrays inside one object, for a depth of kMaxJsonNesting
// + 1. siblings_do_not_add_up keeps two subtrees of depth kMaxJsonNesting - 1 side by side in one
// array, so the depth is kMaxJsonNesting, not their sum. brackets_in_strings holds twice the limit
// in '[' characters inside a string, where they do not count.
INSTANTIATE_TEST_SUITE_P(
    Texts, NestingTable,
    testing::Values(NestingCase{"at_the_limit", Nested(kMaxJsonNesting), true},
                    NestingCase{"one_past", Nested(kMaxJsonNesting + 1), false},
                    NestingCase{"objects_count_too", R"({"a":)" + Nested(kMaxJsonNesting) + "}", false},
                    NestingCase{"siblings_do_not_add_up", "[" + Nested(kMaxJsonNesting - 1) + "," +
                                                              Nested(kMaxJsonNesting - 1) + "]", true},
                    NestingCase{"brackets_in_strings", "[\"" + std::string(2 * kMaxJsonNesting, '[') + "\"]", true},
                    // Cut short: the depth stops it before the parser sees the text is not JSON.
                    NestingCase{"deep_and_broken", std::string(kMaxJsonNesting + 1, '['), false}),
    [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

TEST(BoundedJson, TextThatIsNotJsonFailsAsTheParserSays) {
    EXPECT_THROW(ParseBoundedJson("{not json"), nlohmann::json::parse_error);
    EXPECT_TRUE(ParseBoundedJson("{not json", false).is_discarded());
}

// Regression: a message nested 100,000 levels deep (200 kB, well under the socket's message
// limit) crashed the plugin: copying the payload recursed until the main thread's stack ran out.
TEST(DeeplyNestedJson, AMessageIsDroppedBeforeAnyCall) {
    RecordingPlugin plugin;
    const std::string message =
        R"({"event":"sendToPlugin","action":"a","context":"c","payload":{"lm_object_name":"S","x":)" +
        Nested(100000) + "}}";
    // The refusal happens before the plugin is reached, so the recording plugin logs no call.
    EXPECT_THROW(DispatchEvent(plugin, message), std::invalid_argument);
    EXPECT_TRUE(plugin.Calls().empty());

    // The envelope object adds one level, so a payload of kMaxJsonNesting - 1 brings the whole
    // message to exactly the limit, and it is still dispatched once.
    const std::string deepButFine =
        R"({"event":"sendToPlugin","context":"c","payload":)" + Nested(kMaxJsonNesting - 1) + "}";
    DispatchEvent(plugin, deepButFine);
    EXPECT_EQ(plugin.Calls().size(), 1u);
}

TEST(DeeplyNestedJson, AnOutputFileReadsAsNoAnswer) {
    TestFolders folders;
    const std::filesystem::path output = folders.Temp() / "deep-output.json";
    test_folders::WriteFile(output, R"({"scenes":)" + Nested(100000) + "}");
    // A file too deep to parse still yields an answer, holding JSON null, instead of an exception.
    const auto answer = LookForAnswer({folders.Temp() / "taken-script.lua", output, std::chrono::steady_clock::now()},
                                      std::chrono::steady_clock::now());
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null());
    EXPECT_FALSE(std::filesystem::exists(output));  // read once, like any answer
}

}  // namespace
