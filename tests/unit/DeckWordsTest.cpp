/*
 * Tests LoadDeckWords, which fills the labels drawn on deck keys from a per-language JSON file in
 * a folder and falls back to English word by word. It also tests LanguageOfLaunchInfo, which picks
 * the language out of the -info launch text. Bundled languages are checked either against exact
 * text or against the English defaults. A temporary folder holds partial, malformed and decoy
 * files.
 */
#include <gtest/gtest.h>

#include "main/CommandLine.h"
#include "plugin/DeckWords.h"
#include "support/TempFolder.h"
#include "support/TestFolders.h"

namespace {

// Joins all ten words with '|' in a fixed order, so one comparison checks every word and a failure
// shows which place differs.
std::string Words(const DeckWords& w) {
    return w.onAir + "|" + w.offAir + "|" + w.on + "|" + w.off + "|" + w.lumetraClosed + "|" + w.noHotkeys + "|" +
           w.closed + "|" + w.pressAgain + "|" + w.showOnly + "|" + w.noPreviousScene;
}

const std::string kEnglish =
    "On air|Off air|On|Off|Lumetra closed|No hotkeys|closed|Press again|Show only|No previous scene";

TEST(DeckWords, EveryLanguageOfTheBundleHasAllItsOwnWords) {
    const std::pair<const char*, const char*> shipped[] = {
        {"en", "On air|Off air|On|Off|Lumetra closed|No hotkeys|closed|Press again|Show only|No previous scene"},
        {"de", "Auf Sendung|Nicht auf Sendung|An|Aus|Lumetra geschlossen|Keine Hotkeys|beendet|Nochmal drücken|"
               "Nur anzeigen|Keine vorige Szene"},
        {"ja", "オンエア|オフエア|オン|オフ|Lumetra 未起動|ホットキーなし|未起動|もう一度押して|表示のみ|前のシーンなし"},
        {"zh_TW", "播出中|未播出|開|關|Lumetra 未執行|沒有快速鍵|未執行|再按一次|僅顯示|無上一個場景"},
    };
    for (const auto& [language, words] : shipped) {
        EXPECT_EQ(Words(LoadDeckWords(LUMETRA_BUNDLE_DIR, language)), words) << language;
    }
    // For these languages only one thing is asserted: no word equals the one in a
    // default-constructed DeckWords.
    for (const char* language : {"es", "fr", "ko", "zh_CN"}) {
        // Each word translated: none is left as the English fallback.
        const DeckWords words = LoadDeckWords(LUMETRA_BUNDLE_DIR, language);
        const DeckWords english;
        EXPECT_NE(words.onAir, english.onAir) << language;
        EXPECT_NE(words.offAir, english.offAir) << language;
        EXPECT_NE(words.on, english.on) << language;
        EXPECT_NE(words.off, english.off) << language;
        EXPECT_NE(words.lumetraClosed, english.lumetraClosed) << language;
        EXPECT_NE(words.noHotkeys, english.noHotkeys) << language;
        EXPECT_NE(words.closed, english.closed) << language;
        EXPECT_NE(words.pressAgain, english.pressAgain) << language;
        EXPECT_NE(words.showOnly, english.showOnly) << language;
        EXPECT_NE(words.noPreviousScene, english.noPreviousScene) << language;
    }
}

TEST(DeckWords, WhatIsMissingOrOddStaysEnglish) {
    const TempFolder temp("strip-words");
    const std::filesystem::path folder = temp.path;
    // Only valid entries are used. LumetraClosed under Localization sets lumetraClosed, and the
    // scene action's first state Name sets offAir to "Aus". The second Name is the number 7, so
    // onAir stays English. The output action's States is a string, not an array, so On and Off
    // stay English too.
    test_folders::WriteFile(folder / "xx.json", R"({"Localization":{"LumetraClosed":"Lumetra zu"},
        "com.korvane.lumetra.scene":{"States":[{"Name":"Aus"},{"Name":7}]},
        "com.korvane.lumetra.output":{"States":"none"}})");
    // A truncated file gives all English words rather than an exception.
    test_folders::WriteFile(folder / "broken.json", "{\"Localization\":");
    // en.json in this folder says "Outside", yet every odd code below still yields kEnglish. So
    // none of them, not even "../strip-words/en", which resolves back to this file, was used as a
    // path.
    test_folders::WriteFile(folder / "en.json", R"({"Localization":{"LumetraClosed":"Outside"}})");
    EXPECT_EQ(Words(LoadDeckWords(folder, "xx")),
              "On air|Aus|On|Off|Lumetra zu|No hotkeys|closed|Press again|Show only|No previous scene");
    EXPECT_EQ(Words(LoadDeckWords(folder, "broken")), kEnglish);
    EXPECT_EQ(Words(LoadDeckWords(folder, "pt")), kEnglish);  // no such file
    // Only plain codes name a file: nothing is read from outside the folder.
    for (const char* odd : {"", "../strip-words/en", "en.json", "e n", "/en"}) {
        EXPECT_EQ(Words(LoadDeckWords(folder, odd)), kEnglish) << odd;
    }
}

TEST(LanguageOfLaunchInfo, ReadsTheApplicationsLanguage) {
    // The language comes only from application.language when it is a string. An empty string,
    // invalid JSON, a non-object application, a numeric language and a top-level array all give
    // "".
    EXPECT_EQ(LanguageOfLaunchInfo(R"({"application":{"language":"ja","platform":"windows"}})"), "ja");
    EXPECT_EQ(LanguageOfLaunchInfo(R"({"application":{"language":"zh_CN"}})"), "zh_CN");
    for (const char* info : {"", "{}", "not json", R"({"application":"ja"})", R"({"application":{"language":3}})",
                             "[1]"}) {
        EXPECT_EQ(LanguageOfLaunchInfo(info), "") << info;
    }
}

}  // namespace
