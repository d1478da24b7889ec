/*
 * Checks ReadSmallFile on real files. A plain file within the limit is read byte for byte. A
 * missing file is reported as Missing and a file over the limit as TooLarge. A folder and a
 * symbolic link are both reported as NotRegular.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScratchFolder.h"
#include "platform/SmallFile.h"

namespace {

using platform::ReadSmallFile;
using platform::SmallFile;

TEST(ReadSmallFile, ReadsAPlainFileAndRefusesWhatIsNot) {
    const auto folder = ScratchFolder() / std::filesystem::u8path("answers ü");
    std::filesystem::create_directories(folder / "a folder");
    WriteBytes(folder / "answer.json", "{\"scenes\":[\"シーン\"]}\r\n");
    // 1025 bytes is one over the limit of 1024 and exactly the limit of 1025, so the two calls
    // below show that a size equal to the limit is still read.
    WriteBytes(folder / "large.json", std::string(1025, ' '));

    const SmallFile read = ReadSmallFile(folder / "answer.json", 1024);
    EXPECT_EQ(read.status, SmallFile::Read);
    EXPECT_EQ(read.bytes, "{\"scenes\":[\"シーン\"]}\r\n");  // as bytes: no line ends turned
    EXPECT_EQ(ReadSmallFile(folder / "missing.json", 1024).status, SmallFile::Missing);
    EXPECT_EQ(ReadSmallFile(folder / "large.json", 1024).status, SmallFile::TooLarge);
    EXPECT_EQ(ReadSmallFile(folder / "large.json", 1025).status, SmallFile::Read);
    EXPECT_EQ(ReadSmallFile(folder / "a folder", 1024).status, SmallFile::NotRegular);
}

TEST(ReadSmallFile, NeverFollowsALink) {
    const auto folder = ScratchFolder() / "links";
    std::filesystem::create_directories(folder);
    WriteBytes(folder / "target.json", "{}");
    std::error_code error;
    std::filesystem::create_symlink(folder / "target.json", folder / "link.json", error);
    // Creating a symbolic link on Windows may need a privilege or developer mode; without it the
    // test is skipped, not failed.
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    // The link points to a plain file, yet it is still refused.
    EXPECT_EQ(ReadSmallFile(folder / "link.json", 1024).status, SmallFile::NotRegular);
}

}  // namespace
