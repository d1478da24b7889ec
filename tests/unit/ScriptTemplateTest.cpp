/*
 * Checks the helpers that build a runnable Lua script from a template. EscapeLuaString makes any
 * value fit inside a quoted Lua string, ReplacePlaceholders puts escaped values in place of named
 * tokens, and LoadScriptTemplate reads a template by file name.
 */
#include <gtest/gtest.h>

#include "bridge/ScriptTemplate.h"
#include "support/TestFolders.h"

namespace {

TEST(EscapeLuaString, Table) {
    // Each pair is an input and its expected output. Quotes, backslashes, newline, carriage return
    // and tab become two-character escapes; nul and other control bytes become a backslash and
    // three decimal digits, as "nul\0" "1" turning into \0001 shows. "]]" and non-ASCII text pass
    // through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"Intro", "Intro"},
        {"", ""},
        {R"(say "hi")", R"(say \"hi\")"},
        {"it's", R"(it\'s)"},
        {R"(C:\x)", R"(C:\\x)"},
        {"a\nb\r\tc", R"(a\nb\r\tc)"},
        {std::string("nul\0" "1", 5), R"(nul\0001)"},
        {"\x1b[0m\x7f", R"(\027[0m\127)"},
        {"]]", "]]"},
        {"Überblick シーン", "Überblick シーン"},
        {R"("); os.execute("rm -rf /") --)", R"(\"); os.execute(\"rm -rf /\") --)"},
    };
    for (const auto& [value, escaped] : cases) EXPECT_EQ(EscapeLuaString(value), escaped) << value;
}

TEST(ReplacePlaceholders, FirstOccurrenceOfEachTokenOnly) {
    EXPECT_EQ(ReplacePlaceholders(R"(s("OBJECT_NAME") t("OBJECT_NAME"))", {{"OBJECT_NAME", "Intro"}}),
              R"(s("Intro") t("OBJECT_NAME"))");
}

// Both the search and the positions refer to the template, not to the text built so far.
// "PRESSURE" contains "PRESS", yet the PRESS token still matches the template's own "PRESS". In
// the second case, OBJECT_NAME inserts "PRESS" into y(), and the PRESS token then replaces the
// x("PRESS") that was already in the template.
TEST(ReplacePlaceholders, AnInsertedValueIsNeverSearchedForLaterTokens) {
    const std::string hotkey = R"(lumetra.set_hotkey("OBJECT_NAME", "PRESS" == "true"))";
    EXPECT_EQ(ReplacePlaceholders(hotkey, {{"OBJECT_NAME", "PRESSURE"}, {"PRESS", "true"}}),
              R"(lumetra.set_hotkey("PRESSURE", "true" == "true"))");
    // A token placed before the other in the template is still found in the template itself.
    EXPECT_EQ(ReplacePlaceholders(R"(x("PRESS") y("OBJECT_NAME"))", {{"OBJECT_NAME", "PRESS"}, {"PRESS", "false"}}),
              R"(x("false") y("PRESS"))");
}

TEST(ReplacePlaceholders, MissingTokensAndEmptyValues) {
    EXPECT_EQ(ReplacePlaceholders(R"(a("OBJECT_NAME"))", {{"PRESS", "true"}}), R"(a("OBJECT_NAME"))");
    EXPECT_EQ(ReplacePlaceholders(R"(a("OBJECT_NAME"))", {{"OBJECT_NAME", ""}}), R"(a(""))");
    EXPECT_EQ(ReplacePlaceholders("", {{"OBJECT_NAME", "x"}}), "");
}

TEST(ReplacePlaceholders, ValuesAreEscaped) {
    EXPECT_EQ(ReplacePlaceholders(R"(f("OBJECT_NAME"))", {{"OBJECT_NAME", "a\"b\\c\nd"}}), R"(f("a\"b\\c\nd"))");
}

// Only the UIX subfolder of the plugin folder is searched. A missing file, or one lying beside
// that folder, gives an empty string rather than an error.
TEST(LoadScriptTemplate, ReadsTheFileInThePluginsUixFolder) {
    TestFolders folders;
    test_folders::WriteFile(folders.Plugin() / "UIX" / "exists.lua", "line 1\nline 2\n");
    test_folders::WriteFile(folders.Plugin() / "beside.lua", "not a template");
    EXPECT_EQ(LoadScriptTemplate(folders.Plugin(), "exists.lua"), "line 1\nline 2\n");
    EXPECT_EQ(LoadScriptTemplate(folders.Plugin(), "missing.lua"), "");
    EXPECT_EQ(LoadScriptTemplate(folders.Plugin(), "beside.lua"), "");
}

}  // namespace
