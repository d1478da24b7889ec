/*
 * Checks WriteNewTextFile against real files in the scratch folder. Each LF must become CRLF on
 * disk, and names with non-ASCII letters must be created. A name already taken must come back as
 * NameTaken with the file untouched. A missing parent folder must throw a std::system_error whose
 * message holds the path, with no file left behind.
 */
#include <gtest/gtest.h>

#include <system_error>

#include "ScratchFolder.h"
#include "platform/NewFile.h"

namespace {

using platform::NewFileResult;
using platform::WriteNewTextFile;

TEST(WriteNewTextFile, WritesEveryLfAsCrLf) {
    std::string manyLines;
    std::string manyLinesOnDisk;
    // 100000 lines of five bytes make a 500000-byte input that becomes 600000 bytes on disk, so
    // the conversion is checked on a large input as well as on the small cases.
    for (int i = 0; i < 100000; ++i) {
        manyLines += "line\n";
        manyLinesOnDisk += "line\r\n";
    }
    const struct {
        std::string text;
        std::string onDisk;
    } cases[] = {
        {"", ""},
        {"a\nb\n", "a\r\nb\r\n"},
        {"no line end", "no line end"},
        {"\n\n", "\r\n\r\n"},
        {"lumetra.switch_scene(\"シーン\")\n", "lumetra.switch_scene(\"シーン\")\r\n"},
        {manyLines, manyLinesOnDisk},
    };
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets its own name (crlf1.lua, crlf2.lua, ...), because a second write to a
        // name returns NameTaken instead of Created.
        const auto path = ScratchFolder() / ("crlf" + std::to_string(++number) + ".lua");
        ASSERT_EQ(WriteNewTextFile(path, c.text), NewFileResult::Created);
        EXPECT_EQ(ReadBytes(path), c.onDisk) << "case " << number;
    }
}

TEST(WriteNewTextFile, CreatesNamesWithNonAsciiLetters) {
    const auto path = ScratchFolder() / std::filesystem::u8path("Überblick シーン.lua");
    ASSERT_EQ(WriteNewTextFile(path, "x\n"), NewFileResult::Created);
    EXPECT_EQ(ReadBytes(path), "x\r\n");
}

TEST(WriteNewTextFile, LeavesATakenNameAlone) {
    const auto path = ScratchFolder() / "taken.lua";
    WriteBytes(path, "theirs");
    EXPECT_EQ(WriteNewTextFile(path, "ours\n"), NewFileResult::NameTaken);
    EXPECT_EQ(ReadBytes(path), "theirs");
}

TEST(WriteNewTextFile, AFolderThatIsMissingThrowsWithThePath) {
    // The missing folder's name has a non-ASCII letter, and the message is searched for the path's
    // UTF-8 form, so the check also shows how the path reaches the message.
    const auto path = ScratchFolder() / std::filesystem::u8path("fehlt-ü") / "lmsd1.lua";
    try {
        WriteNewTextFile(path, "x");
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(path.u8string()), std::string::npos) << error.what();
    }
    // The failing call must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
