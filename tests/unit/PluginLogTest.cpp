/*
 * Checks plugin_log from the file line's format up to rotation and failure handling. Entries are
 * written in the background, so each test calls Flush with a timeout before reading files.
 * FileLine rebuilds a line the way the logger does: the cause goes through ReadableCause, then
 * through FileLineFormatter. Start always opens a fresh file, shifting earlier runs up by one.
 * Only warnings and errors reach the forwarder set with SetForwarder. Folders that cannot be made,
 * full disks and read-only folders must leave the caller running and warnings still forwarded.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/PluginLog.h"
#include "support/TempFolder.h"
#include "support/TestFolders.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The current run's file; earlier runs carry a number before ".log", as built by Earlier.
const std::string kFile = "com.korvane.lumetra.log";
// A UTC timestamp with milliseconds and a trailing space, as every file line starts.
const std::string kTime = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";

// The file's line for an entry written at `msSinceEpoch`, without its line end.
std::string FileLine(long long msSinceEpoch, spdlog::level::level_enum level, const std::string& cause) {
    // The cause is made readable before formatting, just as a real entry would be.
    const std::string readable = plugin_log::ReadableCause(cause);
    spdlog::details::log_msg msg(spdlog::source_loc{}, "", level, readable);
    msg.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(msSinceEpoch));
    spdlog::memory_buf_t line;
    plugin_log::FileLineFormatter()->format(msg, line);
    // The formatter ends each line with '\n', which is checked and then stripped so cases compare
    // the text alone.
    EXPECT_EQ(line.data()[line.size() - 1], '\n');
    return std::string(line.data(), line.size() - 1);
}

// A final newline adds no empty last line, and a last line without one is kept. For "a\nb\n",
// start goes 0, 2, 4 and yields "a" and "b".
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text = test_folders::ReadFile(file);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(LogLine, Format) {
    using spdlog::level::err;
    using spdlog::level::info;
    using spdlog::level::warn;
    // Control characters \n, \r and ESC are written as escapes, but a tab is kept. Each invalid
    // byte becomes U+FFFD: the overlong pair gives two, the surrogate three. In the last case the
    // limit falls inside é, so the whole character is kept before "...".
    const long long kNoon = 1797336000000;
    const std::string kAtNoon = "2026-12-15T12:00:00.000Z INFO ";
    const std::pair<std::string, std::string> cases[] = {
        {FileLine(1797327000123, info, "Lumetra found"), "2026-12-15T09:30:00.123Z INFO Lumetra found"},
        {FileLine(1001, warn, "w"), "1970-01-01T00:00:01.001Z WARNING w"},
        {FileLine(1709251199999, err, ""), "2024-02-29T23:59:59.999Z ERROR "},
        {FileLine(951782400000, info, "x"), "2000-02-29T00:00:00.000Z INFO x"},
        // A cause stays on its line and stays UTF-8, whatever Lumetra or an exception put in it.
        {FileLine(kNoon, info, "two\nlines\r\tand \x1b[31m"), kAtNoon + "two\\nlines\\r\tand \\x1b[31m"},
        {FileLine(kNoon, info, "Überblick \xe2\x82\xac \xf0\x9f\x8e\xa5"), kAtNoon + "Überblick € 🎥"},
        {FileLine(kNoon, info, "ANSI \xe9t\xe9 cut \xc3"),
         kAtNoon + "ANSI \xef\xbf\xbdt\xef\xbf\xbd cut \xef\xbf\xbd"},
        {FileLine(kNoon, info, "overlong \xc0\xaf surrogate \xed\xa0\x80"),
         kAtNoon + "overlong \xef\xbf\xbd\xef\xbf\xbd surrogate "
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        // A long cause (a whole message in a parser's complaint) is cut, never inside a character.
        {FileLine(kNoon, info, std::string(plugin_log::kLongestCause - 1, 'a') + "\xc3\xa9" + "rest"),
         kAtNoon + std::string(plugin_log::kLongestCause - 1, 'a') + "\xc3\xa9..."},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// The forwarder lambda and the test share this through a shared_ptr; the mutex guards the lines
// the forwarder appends while the test reads them.
struct Forwarded {
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Start must create the missing nested folders. The forwarder's own Error call must be dropped, or
// forwarding would recurse. The info entry goes to the file but not to the forwarder.
TEST(PluginLog, StartLineEntriesAndForwardedWarnings) {
    const TempFolder temp;
    const fs::path folder = temp.path / "not" / "yet" / "made";
    auto forwarded = std::make_shared<Forwarded>();
    plugin_log::SetForwarder([forwarded](const std::string& line) {
        plugin_log::Error("from the forwarder: dropped, or it would loop");
        std::lock_guard<std::mutex> lock(forwarded->mutex);
        forwarded->lines.push_back(line);
    });
    plugin_log::Start(folder);
    plugin_log::Info("Lumetra found");
    plugin_log::Warning("event \"keyDown\" failed: bad");
    plugin_log::Error("two\nlines");
    ASSERT_TRUE(plugin_log::Flush(10s));
    // Cleared before asserting, so log calls from later tests no longer reach this test's vector.
    plugin_log::SetForwarder(nullptr);

    const std::vector<std::string> lines = Lines(folder / kFile);
    ASSERT_EQ(lines.size(), 4u);
    std::smatch start;
    EXPECT_TRUE(std::regex_match(
        lines[0], start, std::regex(kTime + R"(INFO started: version (\S+), process id )" + std::to_string(getpid()))))
        << lines[0];
    // The version in the log is the one the Stream Deck application shows: the manifest's.
    const nlohmann::json manifest =
        nlohmann::json::parse(test_folders::ReadFile(fs::path(LUMETRA_BUNDLE_DIR) / "manifest.json"));
    // The version captured from the start line must equal the manifest's "Version" field.
    EXPECT_EQ(start.str(1), manifest.at("Version").get<std::string>()) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kTime + "INFO Lumetra found"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(kTime + R"(WARNING event "keyDown" failed: bad)"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(kTime + R"(ERROR two\\nlines)"))) << lines[3];
    std::lock_guard<std::mutex> lock(forwarded->mutex);
    // Forwarded lines carry the level and the escaped cause but no timestamp.
    EXPECT_EQ(forwarded->lines,
              (std::vector<std::string>{"WARNING event \"keyDown\" failed: bad", "ERROR two\\nlines"}));
}

// Earlier(folder, 3) is folder/com.korvane.lumetra.3.log.
fs::path Earlier(const fs::path& folder, int run) {
    return folder / ("com.korvane.lumetra." + std::to_string(run) + ".log");
}

// Ten files exist before Start: the current one and nine earlier ones. Start shifts each up by
// one, so the current file becomes .1, .9 is dropped and no .10 appears. The new current file
// holds only the start line.
TEST(PluginLog, EveryStartBeginsAFileAndTheTenthRunBackGoes) {
    const TempFolder temp;
    const fs::path folder = temp.path / "runs";
    fs::create_directories(folder);
    test_folders::WriteFile(folder / kFile, "run 0\n");
    for (int run = 1; run <= 9; ++run) test_folders::WriteFile(Earlier(folder, run), "run " + std::to_string(run) + "\n");

    plugin_log::Start(folder);
    ASSERT_TRUE(plugin_log::Flush(10s));
    const std::vector<std::string> lines = Lines(folder / kFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTime + "INFO started: .*"))) << lines[0];
    for (int run = 1; run <= 9; ++run) {
        EXPECT_EQ(test_folders::ReadFile(Earlier(folder, run)), "run " + std::to_string(run - 1) + "\n");
    }
    EXPECT_FALSE(fs::exists(Earlier(folder, 10)));
}

// The 1100 entries of about 1000 bytes each pass 1 MiB once, giving exactly one shift. The earlier
// file stays at or under 1 MiB and within one entry of it. The 1101 lines are the start line plus
// the entries. The earlier file holds the start line and entries 0 to earlier.size()-2, so the
// current file begins with entry earlier.size()-1.
TEST(PluginLog, AFileThatWouldPassOneMebibyteShiftsFirst) {
    const TempFolder temp;
    const fs::path folder = temp.path / "size";
    plugin_log::Start(folder);
    const std::string filler(1000, 'x');
    for (int entry = 0; entry < 1100; ++entry) {
        plugin_log::Info(std::to_string(entry) + " " + filler);
        if (entry % 100 == 0) {
            ASSERT_TRUE(plugin_log::Flush(10s));  // no entry lost to a full queue
        }
    }
    ASSERT_TRUE(plugin_log::Flush(10s));

    const std::vector<std::string> earlier = Lines(Earlier(folder, 1));
    const std::vector<std::string> current = Lines(folder / kFile);
    EXPECT_LE(fs::file_size(Earlier(folder, 1)), 1024u * 1024u);
    EXPECT_GT(fs::file_size(Earlier(folder, 1)), 1024u * 1024u - 1100u);
    EXPECT_FALSE(fs::exists(Earlier(folder, 2)));
    ASSERT_EQ(earlier.size() + current.size(), 1101u);
    EXPECT_NE(earlier.front().find("INFO started: "), std::string::npos);
    EXPECT_NE(current.front().find(" INFO " + std::to_string(earlier.size() - 1) + " xxx"), std::string::npos);
    EXPECT_NE(current.back().find(" INFO 1099 xxx"), std::string::npos);
}

// Whatever happens to the log's folder, the log is quiet about it, the caller goes on, and the
// warnings still reach the application's log.
void ExpectQuietLogThatForwards() {
    auto forwarded = std::make_shared<Forwarded>();
    plugin_log::SetForwarder([forwarded](const std::string& line) {
        std::lock_guard<std::mutex> lock(forwarded->mutex);
        forwarded->lines.push_back(line);
    });
    // Only the last warning must be forwarded; the ones before it may be lost, but none may block
    // or make Flush time out.
    for (int i = 0; i < 1000; ++i) plugin_log::Warning("nowhere " + std::to_string(i));
    plugin_log::Warning("the last");
    EXPECT_TRUE(plugin_log::Flush(10s));
    plugin_log::SetForwarder(nullptr);
    std::lock_guard<std::mutex> lock(forwarded->mutex);
    EXPECT_NE(std::find(forwarded->lines.begin(), forwarded->lines.end(), "WARNING the last"), forwarded->lines.end());
}

// A regular file sits where a folder should be, so the log folder cannot be created; the file must
// stay unchanged.
TEST(PluginLog, AFolderThatCannotBeMadeLeavesNoFile) {
    const TempFolder temp;
    test_folders::WriteFile(temp.path / "blocked", "a file where the folder should go");
    plugin_log::Start(temp.path / "blocked" / "logs");
    ExpectQuietLogThatForwards();
    EXPECT_EQ(test_folders::ReadFile(temp.path / "blocked"), "a file where the folder should go");
}

TEST(PluginLog, AFullDiskLosesTheEntries) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const TempFolder temp;
    fs::create_directories(temp.path / "full");
    // The current log name points at /dev/full, so every write to it fails for lack of space.
    fs::create_symlink("/dev/full", temp.path / "full" / kFile);
    plugin_log::Start(temp.path / "full");
    ExpectQuietLogThatForwards();
}

// A folder nobody may add to: by its mode, or for the superuser, whom modes do not stop, by the
// file system's immutable flag. Undone when the test ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& path) : path(path) {
        fs::create_directories(path);
        // The owner keeps read and search but loses write. The superuser ignores modes, so the
        // folder is made immutable instead.
        if (geteuid() != 0) {
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            SetImmutable(true);
        }
    }
    // Restores write access so TempFolder can remove the folder.
    ~ReadOnlyFolder() {
        if (geteuid() != 0) {
            fs::permissions(path, fs::perms::owner_all);
        } else {
            SetImmutable(false);
        }
    }
    // True when a probe file cannot be created, meaning the folder really refuses writes. On
    // success the probe is left behind and the test skips.
    bool Holds() const {
        const int probe = ::open((path / "probe").c_str(), O_CREAT | O_WRONLY, 0600);
        if (probe < 0) return true;
        ::close(probe);
        return false;
    }

private:
    // Reads the folder's flags, sets or clears FS_IMMUTABLE_FL and writes them back. Failures are
    // ignored here and show up through Holds.
    void SetImmutable(bool on) {
        const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0) return;
        int flags = 0;
        if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
        }
        ::close(folder);
    }
    fs::path path;
};

TEST(PluginLog, AReadOnlyFolderLeavesNoFile) {
    const TempFolder temp;
    const ReadOnlyFolder folder(temp.path / "read-only");
    if (!folder.Holds()) GTEST_SKIP() << "this file system lets the folder be written";
    plugin_log::Start(temp.path / "read-only");
    ExpectQuietLogThatForwards();
    // The log created no file and rotated nothing into the folder.
    EXPECT_TRUE(fs::is_empty(temp.path / "read-only"));
}

}  // namespace
