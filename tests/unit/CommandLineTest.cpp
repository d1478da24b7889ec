/*
 * Tests ParseCommandLine, which must accept exactly the four Stream Deck launch pairs -port,
 * -pluginUUID, -registerEvent and -info, in any order. It also tests ReadPort, which turns the
 * port text into a number the way atoi does, but with no overflow. Each table row gives the
 * expected port, with 0 meaning the whole command line is refused. Free-form values are checked to
 * pass through unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/CommandLine.h"

namespace {

// The program name is put first so that args looks like argv, whose element 0 is never an option.
std::optional<LaunchOptions> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "lumetra-plugin");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

struct Launch {
    const char* name;
    std::vector<const char*> args;
    // An accepted row therefore always carries a nonzero port.
    int32_t port;  // 0 means: the command line is refused (exit code 1)
};

class CommandLineTable : public testing::TestWithParam<Launch> {};

TEST_P(CommandLineTable, AcceptsOrRefuses) {
    const Launch& c = GetParam();
    const auto options = Parse(c.args);
    if (c.port == 0) {
        EXPECT_FALSE(options.has_value());
    } else {
        ASSERT_TRUE(options.has_value());
        EXPECT_EQ(options->port, c.port);
    }
}

// The port is read like atoi: leading blanks and a plus sign are skipped, and reading stops at the
// first non-digit ("123abc" gives 123). No range is checked, so 70000 and -5 are accepted, and a
// value too large for an int becomes -1. Names must match case exactly and take one dash. Names
// and values pair by position, so in value_reading_like_a_name the first "-port" becomes the UUID.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    testing::Values(
        Launch{"usual", {"-port", "28196", "-pluginUUID", "U", "-registerEvent", "registerPlugin", "-info", "{}"}, 28196},
        Launch{"any_order", {"-info", "x", "-registerEvent", "r", "-port", "1", "-pluginUUID", "U"}, 1},
        Launch{"extra_argument", {"-port", "1", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}", "x"}, 0},
        Launch{"too_few", {"-port", "1", "-pluginUUID", "U", "-registerEvent", "r"}, 0},
        Launch{"no_arguments", {}, 0},
        Launch{"upper_case_name", {"-PORT", "1", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 0},
        Launch{"double_dash", {"--port", "1", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 0},
        Launch{"letters_only", {"-port", "abc", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 0},
        Launch{"digits_then_letters", {"-port", "123abc", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 123},
        Launch{"leading_blanks", {"-port", "  \t42", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 42},
        Launch{"plus_sign", {"-port", "+7", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 7},
        Launch{"above_65535_starts", {"-port", "70000", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, 70000},
        Launch{"negative_starts", {"-port", "-5", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, -5},
        Launch{"too_large_for_int_starts",
               {"-port", "99999999999999999999", "-pluginUUID", "U", "-registerEvent", "r", "-info", "{}"}, -1},
        Launch{"duplicate_port_and_no_info", {"-port", "1", "-port", "2", "-pluginUUID", "U", "-registerEvent", "r"}, 0},
        Launch{"empty_uuid", {"-port", "1", "-pluginUUID", "", "-registerEvent", "r", "-info", "{}"}, 0},
        Launch{"empty_info", {"-port", "1", "-pluginUUID", "U", "-registerEvent", "r", "-info", ""}, 0},
        Launch{"value_reading_like_a_name", {"-pluginUUID", "-port", "-port", "9", "-registerEvent", "r", "-info", "i"},
               9}),
    [](const testing::TestParamInfo<Launch>& info) { return info.param.name; });

TEST(CommandLine, KeepsTextValuesUnchanged) {
    const auto options = Parse({"-port", "1", "-pluginUUID", " U ", "-registerEvent", "e", "-info", "not json"});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->pluginUUID, " U ");
    EXPECT_EQ(options->registerEvent, "e");
    EXPECT_EQ(options->info, "not json");
}

// INT_MAX and INT_MIN read exactly, and one past INT_MAX gives -1. Text with no leading digits
// gives 0, and "0x10" stops at the x. Leading zeros are read as decimal, so "00080" is 80.
TEST(ReadPort, FollowsAtoiWithoutOverflow) {
    EXPECT_EQ(ReadPort("2147483647"), 2147483647);
    EXPECT_EQ(ReadPort("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(ReadPort("2147483648"), -1);
    EXPECT_EQ(ReadPort("-"), 0);
    EXPECT_EQ(ReadPort(""), 0);
    EXPECT_EQ(ReadPort("0x10"), 0);
    EXPECT_EQ(ReadPort("00080"), 80);
}

}  // namespace
