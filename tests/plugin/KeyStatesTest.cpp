// What keys show of Lumetra's state as the reader hands it over: states and titles that follow
// its title, only what changed sent, the sweep's pace, and keys that say Lumetra is closed.

#include <map>

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, KeyStatesFollowLumetrasTitleExactly) {
    ShowLumetra("Live - Lumetra [Stream| Record ]");
    const std::map<std::string, std::pair<const char*, std::string>> keys = {
        {"s-live", {kScene, "Live"}},      {"s-live-2", {kScene, "Live"}},   {"s-case", {kScene, "live"}},
        {"s-blank", {kScene, "Live "}},    {"s-intro", {kScene, "Intro"}},   {"o-stream", {kOutput, "Stream"}},
        {"o-record", {kOutput, "Record"}}, {"o-other", {kOutput, "Backup"}}, {"h", {kHotkey, "Live"}},
    };
    for (const auto& [context, key] : keys) plugin->WillAppear(key.first, context, Settings(key.second), "d");
    const std::map<std::string, int> expected = {{"s-live", 1}, {"s-live-2", 1}, {"s-case", 0},
                                                 {"s-blank", 0}, {"s-intro", 0},  {"o-stream", 1},
                                                 {"o-record", 1}, {"o-other", 0}};
    for (const auto& [context, state] : expected) EXPECT_EQ(LastState(context), state) << context;
    EXPECT_EQ(LastState("h"), -1);

    ShowLumetra("");
    for (const auto& [context, state] : expected) EXPECT_EQ(LastState(context), 0) << context;
    EXPECT_EQ(LastState("h"), -1);

    // A key that went away is no longer set.
    plugin->WillDisappear(kScene, "s-live", json::object(), "d");
    const auto before = SentFor("s-live", "setState").size();
    ShowLumetra("Live - Lumetra");
    EXPECT_EQ(SentFor("s-live", "setState").size(), before);
}

// Every key says Lumetra is closed under its name while it is, and shows its name again when it
// returns; nothing of its settings or binding changes for that.
TEST_F(PluginTest, KeysSayLumetraIsClosedAndComeBack) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    plugin->WillAppear(kHotkey, "h", Settings("Go Live"), "dev");
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    plugin->WillAppear(kHotkey, "unbound", json::object(), "dev");
    ShowLumetra("");
    const std::map<std::string, std::string> closed = {
        {"s", "Intro\nclosed"}, {"h", "Go\nLive\nclosed"}, {"o", "Stream\nclosed"}, {"unbound", "closed"}};
    for (const auto& [context, title] : closed) EXPECT_EQ(LastTitle(context), title) << context;
    ShowLumetra("Elsewhere - Lumetra");
    const std::map<std::string, std::string> open = {{"s", "Intro"}, {"h", "Go\nLive"}, {"o", "Stream"}, {"unbound", ""}};
    for (const auto& [context, title] : open) {
        EXPECT_EQ(LastTitle(context), title) << context;
        EXPECT_TRUE(SentFor(context, "setSettings").empty()) << context;
    }
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Hotkey, "h"), "Go Live");
    // Looks that find nothing new send nothing.
    const auto sent = outbound.Messages().size();
    Look();
    Advance(2s);
    EXPECT_EQ(outbound.Messages().size(), sent);
}

// Unwatched, the sweep looks four times a second; while the watcher vouches for Lumetra's window
// it rests (every 5 s), and the watcher's reports bring a look at once. Every scene and output key
// is sent its state again every 30 s all the same.
TEST_F(PluginTest, TheSweepsPaceFollowsTheWatchAndStatesAreResentNowAndThen) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    Run();
    const int reads = desktop.TitleReadCount();
    Advance(1s);
    EXPECT_EQ(desktop.TitleReadCount() - reads, 4);

    desktop.TrustWatch(true);
    desktop.FireDesktopChanges();
    Run();
    const int watchedReads = desktop.TitleReadCount();
    Advance(4s);
    EXPECT_EQ(desktop.TitleReadCount(), watchedReads) << "a watched window is not read again unasked";
    desktop.ShowLumetra("Intro - Lumetra");
    desktop.FireDesktopChanges();
    Run();
    EXPECT_EQ(LastState("s"), 1);

    const auto states = SentFor("s", "setState").size();
    Advance(30s);
    EXPECT_EQ(SentFor("s", "setState").size(), states + 1);
    EXPECT_EQ(LastState("s"), 1);
}

// While Lumetra is closed and the watcher follows the whole desktop, the sweep rests: a safety scan
// every 5 s. A report that names no Lumetra window costs no look at the desktop; a window that
// opens, or gains Lumetra's marker, lights its keys at once.
TEST_F(PluginTest, AClosedLumetraCostsNothingAndIsFoundAtOnce) {
    ShowLumetra("");
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    desktop.TrustDesktopWatch(true);
    desktop.FireDesktopChanges();  // the desktop-wide watch is in place
    Run();
    const int scans = desktop.EnumerationCount();
    const int reads = desktop.TitleReadCount();
    Advance(10s);
    EXPECT_EQ(desktop.EnumerationCount() - scans, 2);

    desktop.SetWindows({{0x100, "OtherWindow", "Editor - notes"}});
    desktop.FireChanges({false, false, {0x100}});
    Run();
    EXPECT_EQ(desktop.EnumerationCount() - scans, 2) << "a window that is not Lumetra's is read, not scanned for";
    EXPECT_EQ(LastTitle("s"), "Intro\nclosed");

    desktop.SetWindows({{0x100, "OtherWindow", "Editor - notes"}, {0x300, "KorvaneWindow", "Intro - Lumetra"}});
    desktop.FireChanges({false, false, {0x300}});
    Run();
    EXPECT_EQ(LastState("s"), 1);
    EXPECT_EQ(LastTitle("s"), "Intro");
    EXPECT_GT(desktop.TitleReadCount(), reads);
}

// A second Lumetra window that gains (or regains) its marker before the followed one in the
// desktop's order is followed at once, as a full scan would find it, not at the next full scan.
TEST_F(PluginTest, ASecondLumetraWindowGainingItsMarkerIsFollowedAtOnce) {
    desktop.TrustWatch(true);
    desktop.TrustDesktopWatch(true);
    desktop.SetWindows({{0x100, "KorvaneWindow", "Paused"}, {0x200, "KorvaneWindow", "Live - Lumetra"}});
    desktop.FireDesktopChanges();
    Run();
    plugin->WillAppear(kScene, "intro", Settings("Intro"), "dev");
    plugin->WillAppear(kScene, "live", Settings("Live"), "dev");
    ASSERT_EQ(LastState("live"), 1);
    desktop.SetWindows({{0x100, "KorvaneWindow", "Intro - Lumetra"}, {0x200, "KorvaneWindow", "Live - Lumetra"}});
    desktop.FireChanges({false, false, {0x100}});
    Run();
    EXPECT_EQ(LastState("intro"), 1);
    EXPECT_EQ(LastState("live"), 0);
}

}  // namespace
}  // namespace plugin_test
