/*
 * Checks JsonNestingWithin, which compares the bracket depth of a text with a limit and skips
 * brackets inside JSON strings. It also checks that a text nested far too deep is refused at both
 * places JSON comes in. DispatchEvent throws before the plugin records any call. LookForAnswer
 * reads such an output file as a null answer and still removes it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "bridge/ScriptOutput.h"
#include "streamdeck/EventDispatch.h"
#include "support/RecordingPlugin.h"
#include "support/TestFolders.h"
#include "text/JsonNesting.h"

namespace {

// Nested(3) gives "[[[]]]", three levels deep in six characters.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// name becomes the generated test's suffix, and within is the expected result for text at limit.
struct NestingCase {
    const char* name;
    std::string text;
    std::size_t limit;
    bool within;
};

class NestingTable : public testing::TestWithParam<NestingCase> {};

TEST_P(NestingTable, CountsOnlyBracketsOutsideStrings) {
    EXPECT_EQ(JsonNestingWithin(GetParam().text, GetParam().limit), GetParam().within);
}

// "at_the_limit" is three deep ({, {, [), so limit 3 passes and "one_past" fails. After "\\" the
// string is closed, so [[]] inside the outer array reaches depth 3, above 2. "]]]]][[" still
// reaches depth 2: if the count could go negative it would end at -3 and pass.
INSTANTIATE_TEST_SUITE_P(
    Texts, NestingTable,
    testing::Values(NestingCase{"flat", R"({"a":1,"b":[1,2]})", 2, true},
                    NestingCase{"at_the_limit", R"({"a":{"b":[]}})", 3, true},
                    NestingCase{"one_past", R"({"a":{"b":[[]]}})", 3, false},
                    NestingCase{"siblings_do_not_add_up", "[[],[],[],[]]", 2, true},
                    NestingCase{"brackets_in_strings", R"({"a":"[[[[{{{{"})", 1, true},
                    NestingCase{"escaped_quote_keeps_the_string_open", R"(["\"[[[["])", 1, true},
                    NestingCase{"escaped_backslash_closes_it", R"(["\\",[[]]])", 2, false},
                    NestingCase{"stray_closers_never_go_below_zero", "]]]]][[", 1, false},
                    NestingCase{"not_json_at_all", "keyDown", 0, true}),
    [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

// Regression: a message nested 100,000 levels deep (200 kB, well under the socket's message
// limit) crashed the plugin: copying the payload recursed until the main thread's stack ran out.
TEST(DeeplyNestedJson, AMessageIsDroppedBeforeAnyCall) {
    RecordingPlugin plugin;
    const std::string message =
        R"({"event":"sendToPlugin","action":"a","context":"c","payload":{"lm_object_name":"S","x":)" +
        Nested(100000) + "}}";
    // The 100,000-level payload must throw invalid_argument and leave the plugin's call record
    // empty.
    EXPECT_THROW(DispatchEvent(plugin, message), std::invalid_argument);
    EXPECT_TRUE(plugin.Calls().empty());

    // The outer object adds one level, so this message is exactly kMaxJsonNesting deep and must
    // still reach the plugin as one call.
    const std::string deepButFine =
        R"({"event":"sendToPlugin","context":"c","payload":)" + Nested(kMaxJsonNesting - 1) + "}";
    DispatchEvent(plugin, deepButFine);
    EXPECT_EQ(plugin.Calls().size(), 1u);
}

TEST(DeeplyNestedJson, AnOutputFileReadsAsNoAnswer) {
    TestFolders folders;
    const std::filesystem::path output = folders.Temp() / "deep-output.json";
    test_folders::WriteFile(output, R"({"scenes":)" + Nested(100000) + "}");
    const auto answer = LookForAnswer({folders.Temp() / "taken-script.lua", output, std::chrono::steady_clock::now()},
                                      std::chrono::steady_clock::now());
    // A present but null answer is how an unreadable output file is reported, as distinct from no
    // answer at all.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null());
    EXPECT_FALSE(std::filesystem::exists(output));  // read once, like any answer
}

}  // namespace
