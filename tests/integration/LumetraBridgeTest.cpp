// The bridge end to end, against the scripted desktop, a stand-in for Lumetra behind it and real
// files: presses and object-list exchanges handed over by its worker, in order, within their
// bounds, and answered.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bridge/LumetraBridge.h"
#include "support/FakeDesktop.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"

// A namespace of its own: the unity build puts the suites into one file, and the plugin's suite
// has a Lumetra stand-in of its own too.
namespace bridge_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::WaitUntil;
using Names = std::vector<std::string>;

// The fake desktop, with the moment, bound and script of every hand-over written down as it begins.
// Lumetra's window may be slow: it answers each record that long after it got to it, one at a time,
// as a window thread does. A sender that gives up before the window got to its record finds it
// dropped; one that gives up while the window handles it leaves the window busy all the same.
class TimedDesktop final : public platform::Desktop {
public:
    struct HandOver {
        Clock::time_point at;
        std::chrono::milliseconds bound;
        std::string script;
    };

    explicit TimedDesktop(FakeDesktop& fake) : fake(fake) {}

    std::vector<platform::TopLevelWindow> ListTopLevelWindows() override { return fake.ListTopLevelWindows(); }
    std::string GetWindowTitle(platform::WindowHandle window) override { return fake.GetWindowTitle(window); }
    platform::WindowText GetWindowClassAndTitle(platform::WindowHandle window) override {
        return fake.GetWindowClassAndTitle(window);
    }
    platform::CopyDataResult SendCopyData(platform::WindowHandle window, std::uintptr_t dwData,
                                          const std::string& bytes, std::chrono::milliseconds bound) override {
        const Clock::time_point at = Clock::now();
        const std::string script = test_folders::ReadFile(std::filesystem::u8path(bytes));
        Clock::time_point answered = at;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handOvers.push_back({at, bound, script});
            if (answerTime > 0ms) {
                const Clock::time_point handled = std::max(at, busyUntil);
                if (handled < at + bound) busyUntil = handled + answerTime;
                answered = handled + answerTime;
            }
        }
        if (answered > at + bound) {
            std::this_thread::sleep_until(at + bound);
            return platform::CopyDataResult::TimedOut;
        }
        std::this_thread::sleep_until(answered);
        return fake.SendCopyData(window, dwData, bytes, bound);
    }
    void AnswerAfter(std::chrono::milliseconds time) {
        std::lock_guard<std::mutex> lock(mutex);
        answerTime = time;
    }
    std::unique_ptr<platform::DesktopWatcher> NewWatcher() override { return fake.NewWatcher(); }

    std::vector<HandOver> HandOvers() {
        std::lock_guard<std::mutex> lock(mutex);
        return handOvers;
    }

private:
    FakeDesktop& fake;
    std::mutex mutex;
    std::vector<HandOver> handOvers;
    std::chrono::milliseconds answerTime{0};
    Clock::time_point busyUntil;
};

// What the fixture's templates make of a press of `name` ("switch(name)") and of an object-list
// request ("write(output path)").
std::string Label(const std::string& script) {
    const std::size_t open = script.find('"');
    const std::string inside = script.substr(open + 1, script.find('"', open + 1) - open - 1);
    return script.rfind("write(", 0) == 0 ? "lists" : inside;
}

std::filesystem::path OutputPathIn(const std::string& script) {
    const std::size_t open = script.find('"');
    return std::filesystem::u8path(script.substr(open + 1, script.find('"', open + 1) - open - 1));
}

// Plays Lumetra behind the fake desktop. A press's script is taken at once, or once presses are
// no longer held (the hand-over waits inside Lumetra meanwhile, and the bridge's worker with it),
// and run (its file removed) then, or later on a thread of Lumetra's own, or never (scripting off).
// An object-list script is answered on a thread of Lumetra's own with {"exchange": n}, n counting
// the exchanges, once answers are no longer held; or it is taken without an answer, or never.
class FakeLumetra {
public:
    enum class Lists { Answer, TakeWithoutOutput, NeverTake };
    static constexpr std::chrono::milliseconds kNever{-1};

    explicit FakeLumetra(FakeDesktop& desktop) : desktop(desktop) {
        desktop.SetOnCopyData([this](const FakeDesktop::CopyData& record) { Take(record); });
    }
    ~FakeLumetra() {
        desktop.SetOnCopyData(nullptr);
        Release();
        for (std::thread& thread : threads) thread.join();
    }

    void SetLists(Lists how) {
        std::lock_guard<std::mutex> lock(mutex);
        lists = how;
    }
    // How long after its hand-over a press's script is run; kNever: it is left where it is.
    void RunPressesAfter(std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(mutex);
        pressDelay = delay;
    }
    void HoldPresses() {
        std::lock_guard<std::mutex> lock(mutex);
        pressesHeld = true;
    }
    void HoldAnswers() {
        std::lock_guard<std::mutex> lock(mutex);
        answersHeld = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            pressesHeld = answersHeld = false;
        }
        changed.notify_all();
    }
    int Exchanges() {
        std::lock_guard<std::mutex> lock(mutex);
        return exchanges;
    }

private:
    void Take(const FakeDesktop::CopyData& record) {
        const std::filesystem::path script = std::filesystem::u8path(record.bytes);
        const std::string text = test_folders::ReadFile(script);
        std::unique_lock<std::mutex> lock(mutex);
        if (Label(text) != "lists") {
            changed.wait(lock, [this] { return !pressesHeld; });
            if (pressDelay == std::chrono::milliseconds(0)) {
                std::filesystem::remove(script);
            } else if (pressDelay != kNever) {
                threads.emplace_back([script, delay = pressDelay] {
                    std::this_thread::sleep_for(delay);
                    std::error_code ignored;
                    std::filesystem::remove(script, ignored);
                });
            }
            return;
        }
        const int exchange = ++exchanges;
        threads.emplace_back([this, script, output = OutputPathIn(text), exchange, how = lists] {
            {
                std::unique_lock<std::mutex> held(mutex);
                changed.wait(held, [this] { return !answersHeld; });
            }
            if (how == Lists::NeverTake) return;
            // Written whole before the script goes, as Lumetra runs it.
            if (how == Lists::Answer) test_folders::WriteFile(output, nlohmann::json{{"exchange", exchange}}.dump());
            std::error_code ignored;
            std::filesystem::remove(script, ignored);
        });
    }

    FakeDesktop& desktop;
    std::mutex mutex;
    std::condition_variable changed;
    Lists lists = Lists::Answer;
    bool pressesHeld = false;
    bool answersHeld = false;
    std::chrono::milliseconds pressDelay{0};
    int exchanges = 0;
    std::vector<std::thread> threads;
};

struct Outcome {
    Delivery delivery;
    Clock::time_point at;
};

struct Answer {
    Delivery delivery;
    nlohmann::json answer;
};

nlohmann::json Exchange(int n) { return {{"exchange", n}}; }

class BridgeTest : public testing::Test {
protected:
    BridgeTest() {
        folders.WriteTemplate(kSwitchToSceneTemplate, "switch(\"OBJECT_NAME\")\n");
        folders.WriteTemplate(kGetObjectsTemplate, "write(\"OUTPUT_FILE\")\n");
        desktop.ShowLumetra("Intro - Lumetra");
        // Bounds the tests do not reach, unless they shrink them.
        timing.pressBound = 10s;
        timing.listHandOver = 10s;
        timing.answerPoll = 1ms;
        timing.answerWait = 10s;
    }
    ~BridgeTest() override {
        lumetra.Release();
        desktop.Hang(false);
        bridge.reset();
    }

    // Starts the bridge, whose reader looks at Lumetra's window once at once.
    void Start() {
        bridge = std::make_unique<LumetraBridge>(timed, folders.Plugin(), timing, folders.Temp());
        bridge->StartReading([](LumetraState) {});
    }

    // The reader looks again, as the sweep makes it; returns once it has.
    void Read() {
        bridge->Look();
        ASSERT_TRUE(bridge->WaitIdle(10s));
    }

    void Press(const std::string& name, platform::WindowHandle window = 0x200,
               Clock::time_point madeAt = Clock::now()) {
        PressJob press;
        press.templateName = kSwitchToSceneTemplate;
        press.values = {{"OBJECT_NAME", name}};
        press.window = window;
        press.madeAt = madeAt;
        press.onDone = [this, name](Delivery delivery) {
            std::lock_guard<std::mutex> lock(mutex);
            outcomes.emplace(name, Outcome{delivery, Clock::now()});
            told.push_back(name);
        };
        bridge->Press(std::move(press));
    }
    std::optional<Outcome> OutcomeOf(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = outcomes.find(name);
        if (found == outcomes.end()) return std::nullopt;
        return found->second;
    }
    bool Done(const std::string& name) {
        return WaitUntil([&] { return OutcomeOf(name).has_value(); });
    }

    void Request(const std::string& name = "") {
        bridge->RequestObjectLists(name, [this](Delivery delivery, const nlohmann::json& answer) {
            std::lock_guard<std::mutex> lock(mutex);
            answers.push_back({delivery, answer});
        });
    }
    std::vector<Answer> Answers() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }
    bool Answered(std::size_t count) {
        return WaitUntil([&] { return Answers().size() >= count; });
    }

    // The presses whose outcome was told, in the order told.
    Names Told() {
        std::lock_guard<std::mutex> lock(mutex);
        return told;
    }

    void ClearRecords() {
        std::lock_guard<std::mutex> lock(mutex);
        answers.clear();
        outcomes.clear();
        told.clear();
    }

    // The labels of the scripts handed over so far, in order.
    Names HandedOver() {
        Names labels;
        for (const auto& handOver : timed.HandOvers()) labels.push_back(Label(handOver.script));
        return labels;
    }
    bool Idle() {
        return WaitUntil([&] { return bridge->Idle(); });
    }

    FakeDesktop desktop;
    TimedDesktop timed{desktop};
    TestFolders folders;
    FakeLumetra lumetra{desktop};
    Timing timing;
    std::mutex mutex;
    std::map<std::string, Outcome> outcomes;  // guarded by mutex
    Names told;                               // guarded by mutex
    std::vector<Answer> answers;              // guarded by mutex
    std::unique_ptr<LumetraBridge> bridge;    // last: stopped before what its callbacks use goes
};

// The press was decided on a window: that one gets it, and nobody looks at the desktop again.
TEST_F(BridgeTest, APressReachesTheWindowItNamesWithoutALookAtTheDesktop) {
    Start();
    bridge->Files().RestartCounterAt(41);
    const int scans = desktop.EnumerationCount();
    const int titleReads = desktop.TitleReadCount();
    desktop.TakeCopyData();

    Press("Intro \"A\"", 0x300);
    ASSERT_TRUE(Done("Intro \"A\""));
    EXPECT_EQ(OutcomeOf("Intro \"A\"")->delivery, Delivery::Taken);
    const auto records = desktop.TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].window, 0x300u);
    EXPECT_EQ(records[0].dwData, 101u);
    EXPECT_EQ(records[0].bytes, (folders.Temp() / "lmsd42.lua").u8string());
    EXPECT_EQ(timed.HandOvers().back().script, "switch(\"Intro \\\"A\\\"\")\n");
    EXPECT_EQ(desktop.EnumerationCount(), scans);
    EXPECT_EQ(desktop.TitleReadCount(), titleReads);
    EXPECT_TRUE(Idle());
}

TEST_F(BridgeTest, WhatBecameOfAPress) {
    struct Case {
        const char* name;
        platform::CopyDataResult result;
        platform::WindowHandle window;
        bool templateThere;
        bool tempFolderThere;
        bool madeLongAgo;
        Delivery expected;
        bool handedOver;
    };
    using R = platform::CopyDataResult;
    const Case cases[] = {
        {"taken", R::Taken, 0x200, true, true, false, Delivery::Taken, true},
        {"declined", R::Declined, 0x200, true, true, false, Delivery::Declined, true},
        {"timed out", R::TimedOut, 0x200, true, true, false, Delivery::TimedOut, true},
        {"refused", R::Refused, 0x200, true, true, false, Delivery::Refused, true},
        {"window gone", R::WindowGone, 0x200, true, true, false, Delivery::WindowGone, true},
        {"no Lumetra when pressed", R::Taken, 0, true, true, false, Delivery::NoLumetra, false},
        {"template missing", R::Taken, 0x200, false, true, false, Delivery::NoScript, false},
        {"no temporary folder", R::Taken, 0x200, true, false, false, Delivery::NotWritten, false},
        {"made a bound ago", R::Taken, 0x200, true, true, true, Delivery::TooLate, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.SetCopyDataResult(c.result);
        desktop.TakeCopyData();
        folders.ClearTemp();
        if (!c.tempFolderThere) std::filesystem::remove_all(folders.Temp());
        if (c.templateThere) {
            folders.WriteTemplate(kSwitchToSceneTemplate, "switch(\"OBJECT_NAME\")\n");
        } else {
            std::filesystem::remove(folders.Plugin() / "UIX" / kSwitchToSceneTemplate);
        }

        Press(c.name, c.window, c.madeLongAgo ? Clock::now() - timing.pressBound : Clock::now());
        ASSERT_TRUE(Done(c.name));
        EXPECT_EQ(OutcomeOf(c.name)->delivery, c.expected);
        EXPECT_EQ(desktop.TakeCopyData().size(), c.handedOver ? 1u : 0u);
        // Lumetra ran the one it took; no other is left behind.
        if (c.tempFolderThere) {
            EXPECT_TRUE(folders.TempFiles().empty());
        }
        EXPECT_TRUE(Idle());
        std::filesystem::create_directories(folders.Temp());
    }
}

// Lumetra's window taking the announcement is not enough for a tick: a Lumetra with scripting off
// takes it and never runs the file (once 50 presses gave 50 ticks and left their files). A press
// is taken once its file is gone; otherwise it is not run, within a second and never past its own
// bound, and its file goes so that Lumetra cannot run it later.
TEST_F(BridgeTest, APressIsTakenOnlyOnceLumetraHasRunIt) {
    struct Case {
        const char* name;
        std::chrono::milliseconds runAfter;
        std::chrono::milliseconds pressBound;
        Delivery expected;
        std::chrono::milliseconds toldAfter;  // at least this long after the press was made
    };
    timing.scriptTaken = 400ms;
    constexpr auto kMargin = 600ms;  // for a loaded machine
    const Case cases[] = {
        {"run at once", 0ms, 10s, Delivery::Taken, 0ms},
        {"run a little later", 150ms, 10s, Delivery::Taken, 150ms},
        {"never run", FakeLumetra::kNever, 10s, Delivery::NotRun, 400ms},
        {"never run, the press's bound first", FakeLumetra::kNever, 250ms, Delivery::NotRun, 250ms},
        {"run too late", 800ms, 10s, Delivery::NotRun, 400ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumetra.RunPressesAfter(c.runAfter);
        timing.pressBound = c.pressBound;
        bridge = std::make_unique<LumetraBridge>(timed, folders.Plugin(), timing, folders.Temp());
        const Clock::time_point made = Clock::now();
        Press(c.name, 0x200, made);
        ASSERT_TRUE(Done(c.name));
        const Outcome outcome = *OutcomeOf(c.name);
        EXPECT_EQ(outcome.delivery, c.expected) << DescribeDelivery(outcome.delivery);
        EXPECT_GE(outcome.at - made, c.toldAfter);
        EXPECT_LE(outcome.at - made, c.toldAfter + kMargin);
        EXPECT_TRUE(folders.TempFiles().empty());
        if (c.runAfter > c.toldAfter) std::this_thread::sleep_for(c.runAfter);  // Lumetra comes late to nothing
        EXPECT_TRUE(Idle());
    }
}

// Waiting for Lumetra to run one press holds up no other: six presses into a Lumetra with scripting
// off are all handed over at once and all told within about one wait, each once, in order.
TEST_F(BridgeTest, WaitingForLumetraToRunAPressHoldsUpNoOther) {
    timing.scriptTaken = 600ms;
    Start();
    lumetra.RunPressesAfter(FakeLumetra::kNever);
    const Names names = {"p0", "p1", "p2", "p3", "p4", "p5"};
    const Clock::time_point made = Clock::now();
    for (const std::string& name : names) Press(name, 0x200, made);
    ASSERT_TRUE(WaitUntil([&] { return Told().size() == names.size(); }));
    EXPECT_EQ(Told(), names);
    EXPECT_EQ(HandedOver(), names);
    for (const std::string& name : names) {
        EXPECT_EQ(OutcomeOf(name)->delivery, Delivery::NotRun) << name;
        // One wait after another would take 3.6 s.
        EXPECT_LT(OutcomeOf(name)->at - made, 1800ms) << name;
    }
    EXPECT_TRUE(folders.TempFiles().empty());
    EXPECT_TRUE(Idle());
}

// None of our files outlives what it was for: a press's script Lumetra has not run yet, and the
// script of an exchange given up, go when the bridge stops; the press is told nothing then.
TEST_F(BridgeTest, StoppingRemovesEveryScriptLumetraHasNotRun) {
    timing.scriptTaken = 10s;
    timing.answerWait = 100ms;
    Start();
    lumetra.RunPressesAfter(FakeLumetra::kNever);
    lumetra.SetLists(FakeLumetra::Lists::NeverTake);
    Request();
    ASSERT_TRUE(Answered(1));
    Press("a");
    ASSERT_TRUE(WaitUntil([&] { return HandedOver().size() == 2; }));
    EXPECT_FALSE(bridge->FinishPresses(100ms));
    EXPECT_EQ(folders.TempFiles().size(), 2u);
    bridge->Stop();
    EXPECT_TRUE(folders.TempFiles().empty());
    EXPECT_TRUE(Told().empty());
}

// Nor does the script of an exchange given up wait for Lumetra for ever: once the exchange is
// forgotten, Lumetra will not run it.
TEST_F(BridgeTest, TheScriptOfAForgottenExchangeGoes) {
    timing.answerWait = 100ms;
    timing.leftoverAge = 300ms;
    Start();
    lumetra.SetLists(FakeLumetra::Lists::NeverTake);
    Request();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(folders.TempFiles().size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return folders.TempFiles().empty(); }, 5s));
}

TEST_F(BridgeTest, PressesKeepTheirOrderAndGoAheadOfQueuedExchanges) {
    Start();
    lumetra.HoldPresses();
    Press("a");
    ASSERT_TRUE(WaitUntil([&] { return HandedOver().size() == 1; }));  // the worker is in a's hand-over
    Request();
    Press("b");
    Press("c");
    lumetra.Release();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(HandedOver(), (Names{"a", "b", "c", "lists"}));
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(OutcomeOf(name)->delivery, Delivery::Taken) << name;
    EXPECT_EQ(Answers()[0].answer, Exchange(1));
    EXPECT_TRUE(Idle());
}

TEST_F(BridgeTest, PressesGoAheadWhileAnExchangeWaitsForItsAnswer) {
    Start();
    lumetra.HoldAnswers();
    Request();
    ASSERT_TRUE(WaitUntil([&] { return lumetra.Exchanges() == 1; }));
    Press("a");
    ASSERT_TRUE(Done("a"));
    EXPECT_EQ(OutcomeOf("a")->delivery, Delivery::Taken);
    EXPECT_TRUE(Answers().empty());
    EXPECT_FALSE(bridge->Idle());
    lumetra.Release();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].delivery, Delivery::Taken);
    EXPECT_EQ(Answers()[0].answer, Exchange(1));
    EXPECT_TRUE(Idle());
}

TEST_F(BridgeTest, EveryWaiterOfABurstGetsTheAnswerOfOneExchange) {
    Start();
    lumetra.HoldPresses();
    Press("a");
    ASSERT_TRUE(WaitUntil([&] { return HandedOver().size() == 1; }));
    for (const char* name : {"key 1", "key 2", "", ""}) Request(name);
    lumetra.Release();
    ASSERT_TRUE(Answered(4));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(lumetra.Exchanges(), 1);
    EXPECT_EQ(Answers().size(), 4u);
    for (const Answer& answer : Answers()) {
        EXPECT_EQ(answer.delivery, Delivery::Taken);
        EXPECT_EQ(answer.answer, Exchange(1));
    }
}

TEST_F(BridgeTest, WaitersQueuedDuringAnExchangeGetTheNext) {
    Start();
    lumetra.HoldAnswers();
    Request("key 1");
    ASSERT_TRUE(WaitUntil([&] { return lumetra.Exchanges() == 1; }));
    Request("key 1");  // the name is free again: the first is no longer waiting
    Request();
    lumetra.Release();
    ASSERT_TRUE(Answered(3));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(lumetra.Exchanges(), 2);
    const auto got = Answers();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].answer, Exchange(1));
    EXPECT_EQ(got[1].answer, Exchange(2));
    EXPECT_EQ(got[2].answer, Exchange(2));
}

TEST_F(BridgeTest, ABurstFromManyThreadsCostsAtMostTwoExchanges) {
    Start();
    lumetra.HoldAnswers();
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([this] {
            for (int i = 0; i < 5; ++i) Request();
        });
    }
    for (auto& asker : askers) asker.join();
    lumetra.Release();
    ASSERT_TRUE(Answered(20));
    EXPECT_TRUE(Idle());
    EXPECT_LE(lumetra.Exchanges(), 2);
    for (const Answer& answer : Answers()) {
        EXPECT_EQ(answer.delivery, Delivery::Taken);
        EXPECT_TRUE(answer.answer.is_object());
    }
}

TEST_F(BridgeTest, AnExchangeGoesToTheWindowTheLastLookFound) {
    Start();
    desktop.SetWindows({{0x300, "KorvaneWindow", "Intro - Lumetra"}});
    Read();
    desktop.TakeCopyData();
    Request();
    ASSERT_TRUE(Answered(1));
    const auto records = desktop.TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].window, 0x300u);
    EXPECT_EQ(Answers()[0].answer, Exchange(1));
}

// Whatever went wrong, the waiter hears of it, nothing is left behind and the next exchange works.
TEST_F(BridgeTest, AnExchangeThatFailsAnswersNull) {
    struct Case {
        const char* name;
        platform::CopyDataResult result;
        bool lumetraThere;
        bool templateThere;
        bool tempFolderThere;
        Delivery expected;
    };
    using R = platform::CopyDataResult;
    const Case cases[] = {
        {"timed out", R::TimedOut, true, true, true, Delivery::TimedOut},
        {"refused", R::Refused, true, true, true, Delivery::Refused},
        {"window gone", R::WindowGone, true, true, true, Delivery::WindowGone},
        {"no Lumetra", R::Taken, false, true, true, Delivery::NoLumetra},
        {"template missing", R::Taken, true, false, true, Delivery::NoScript},
        {"no temporary folder", R::Taken, true, true, false, Delivery::NotWritten},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.SetCopyDataResult(c.result);
        desktop.ShowLumetra(c.lumetraThere ? "Intro - Lumetra" : "");
        Read();
        if (!c.templateThere) std::filesystem::remove(folders.Plugin() / "UIX" / kGetObjectsTemplate);
        if (!c.tempFolderThere) std::filesystem::remove_all(folders.Temp());
        desktop.TakeCopyData();
        ClearRecords();
        const int exchanges = lumetra.Exchanges();

        Request("key");
        ASSERT_TRUE(Answered(1));
        EXPECT_EQ(Answers()[0].delivery, c.expected);
        EXPECT_TRUE(Answers()[0].answer.is_null());
        EXPECT_EQ(desktop.TakeCopyData().size(), c.lumetraThere && c.templateThere && c.tempFolderThere ? 1u : 0u);
        EXPECT_TRUE(Idle());
        std::filesystem::create_directories(folders.Temp());
        EXPECT_TRUE(folders.TempFiles().empty());
        EXPECT_EQ(lumetra.Exchanges(), exchanges);

        desktop.SetCopyDataResult(R::Taken);
        desktop.ShowLumetra("Intro - Lumetra");
        Read();
        folders.WriteTemplate(kGetObjectsTemplate, "write(\"OUTPUT_FILE\")\n");
        ClearRecords();
        Request();
        ASSERT_TRUE(Answered(1));
        EXPECT_EQ(Answers()[0].answer, Exchange(exchanges + 1));
        ASSERT_TRUE(Idle());
    }
}

// An answer Lumetra writes after the bridge gave up on it, while nobody waits, is never taken for
// the answer of a later exchange: that exchange removes it.
TEST_F(BridgeTest, ALateAnswerNeverAnswersALaterExchange) {
    Start();
    lumetra.SetLists(FakeLumetra::Lists::TakeWithoutOutput);
    Request();
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].delivery, Delivery::Taken);
    EXPECT_TRUE(Answers()[0].answer.is_null());
    ASSERT_TRUE(Idle());
    const std::filesystem::path late = OutputPathIn(timed.HandOvers().at(0).script);
    test_folders::WriteFile(late, R"({"late":true})");

    lumetra.SetLists(FakeLumetra::Lists::Answer);
    Request();
    ASSERT_TRUE(Answered(2));
    EXPECT_EQ(Answers()[1].answer, Exchange(2));
    EXPECT_FALSE(std::filesystem::exists(late));
}

// A Lumetra slower than the wait: the first exchange is given up, and the answer that comes late
// serves whoever waits for a list by then. Neither exchange's answer file stays.
TEST_F(BridgeTest, ALateAnswerServesWhoeverWaitsThenAndLeavesNoFile) {
    timing.answerWait = 200ms;
    Start();
    lumetra.HoldAnswers();
    Request("first");
    ASSERT_TRUE(Answered(1));
    EXPECT_TRUE(Answers()[0].answer.is_null());
    Request("second");
    std::this_thread::sleep_for(50ms);
    lumetra.Release();
    ASSERT_TRUE(Answered(2));
    EXPECT_TRUE(Answers()[1].answer.contains("exchange")) << Answers()[1].answer;

    // Whatever comes for an exchange given up goes as it comes, or at the next exchange.
    Request("third");
    ASSERT_TRUE(Answered(3));
    EXPECT_TRUE(WaitUntil([&] { return folders.TempFiles().empty(); })) << testing::PrintToString(folders.TempFiles());
}

// While Lumetra still holds the script of an exchange given up, a refresh only to keep the lists
// fresh hands nothing over (it would only gather behind the first); anyone else still gets one.
TEST_F(BridgeTest, ABackgroundRefreshWaitsForAScriptLumetraStillHolds) {
    timing.answerWait = 200ms;
    Start();
    lumetra.SetLists(FakeLumetra::Lists::NeverTake);
    Request();
    ASSERT_TRUE(Answered(1));
    ASSERT_EQ(HandedOver(), Names{"lists"});

    bridge->RequestObjectLists("background", [this](Delivery delivery, const nlohmann::json& answer) {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back({delivery, answer});
    }, true);
    ASSERT_TRUE(Answered(2));
    EXPECT_TRUE(Answers()[1].answer.is_null());
    EXPECT_EQ(HandedOver(), Names{"lists"});

    Request();
    ASSERT_TRUE(Answered(3));
    EXPECT_EQ(HandedOver(), (Names{"lists", "lists"}));
}

// Script and answer files an earlier run left behind (ours: "lmsd<n>.lua", older than the
// leftover age) go when the bridge starts; anything else stays.
TEST_F(BridgeTest, LeftoversOfEarlierRunsGoAtStart) {
    timing.leftoverAge = 1min;
    const auto old = std::filesystem::file_time_type::clock::now() - 2min;
    for (const char* name : {"lmsd7.lua", "lmsd8.lua", "lmsdx.lua", "other.lua", "lmsd9.lua.part1"}) {
        test_folders::WriteFile(folders.Temp() / name, "left over");
        std::filesystem::last_write_time(folders.Temp() / name, old);
    }
    test_folders::WriteFile(folders.Temp() / "lmsd10.lua", "another plugin's, just written");
    Start();
    const Names kept = {"lmsd10.lua", "lmsd9.lua.part1", "lmsdx.lua", "other.lua"};
    EXPECT_TRUE(WaitUntil([&] { return folders.TempFiles() == kept; })) << testing::PrintToString(folders.TempFiles());
}

// Lumetra took the announcement but never ran the script: null once the wait is over; the script
// stays for Lumetra.
TEST_F(BridgeTest, AnAnswerLaterThanTheWaitGivesNull) {
    timing.answerWait = 200ms;
    Start();
    bridge->Files().RestartCounterAt(41);
    lumetra.SetLists(FakeLumetra::Lists::NeverTake);
    const auto asked = Clock::now();
    Request();
    ASSERT_TRUE(Answered(1));
    EXPECT_GE(Clock::now() - asked, timing.answerWait);
    EXPECT_EQ(Answers()[0].delivery, Delivery::Taken);
    EXPECT_TRUE(Answers()[0].answer.is_null());
    EXPECT_TRUE(Idle());
    EXPECT_EQ(folders.TempFiles(), Names{"lmsd43.lua"});
}

// Windows sleeps in steps of about 15.6 ms; a timer slack of that size makes Linux waits overrun the
// same way, so a wait that counted its polls would last many times longer than it should.
TEST_F(BridgeTest, TheAnswerWaitIsBoundedByTheClockWhenPollsOverrun) {
    timing.answerWait = 200ms;
    timing.answerPoll = 1ms;
    lumetra.SetLists(FakeLumetra::Lists::NeverTake);
    const int previousSlack = prctl(PR_GET_TIMERSLACK);
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 15'600'000UL), 0);
    Start();  // the worker inherits the slack
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack));
    const auto asked = Clock::now();
    Request();
    ASSERT_TRUE(Answered(1));
    const auto waited = Clock::now() - asked;
    EXPECT_TRUE(Answers()[0].answer.is_null());
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1500ms);  // 200 counted polls would take over three seconds
}

// A Lumetra that stopped answering: every press ends within its own bound, counted from when it was
// made, and none is handed over for longer than it has left.
TEST_F(BridgeTest, AHungLumetraEndsEveryPressWithinItsBound) {
    timing.pressBound = 300ms;
    constexpr auto kMargin = 500ms;     // for a loaded machine
    constexpr auto kHandOverSlack = 100ms;  // between the worker's look at the clock and the desktop's
    Start();
    desktop.Hang(true);
    std::vector<Clock::time_point> made;
    for (int i = 0; i < 6; ++i) {
        made.push_back(Clock::now());
        Press("p" + std::to_string(i), 0x200, made.back());
        std::this_thread::sleep_for(100ms);
    }
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Done("p" + std::to_string(i)));

    const auto handOvers = timed.HandOvers();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "p" + std::to_string(i);
        SCOPED_TRACE(name);
        const Outcome outcome = *OutcomeOf(name);
        EXPECT_TRUE(outcome.delivery == Delivery::TimedOut || outcome.delivery == Delivery::TooLate)
            << DescribeDelivery(outcome.delivery);
        EXPECT_LE(outcome.at, made[i] + timing.pressBound + kMargin);
        int times = 0;
        for (const auto& handOver : handOvers) {
            if (Label(handOver.script) != name) continue;
            ++times;
            EXPECT_LE(handOver.at + handOver.bound, made[i] + timing.pressBound + kHandOverSlack);
        }
        EXPECT_EQ(times, outcome.delivery == Delivery::TimedOut ? 1 : 0);
    }
    EXPECT_TRUE(folders.TempFiles().empty());
}

// A busy Lumetra takes 0.4 s to answer each record, well inside a press's bound of 0.6 s: refreshes
// that only keep the lists fresh, asked for all the time, must never make a press wait behind them
// past its bound. Once 2 of 12 presses alerted while 7 such refreshes went through.
TEST_F(BridgeTest, ABusyLumetraLosesNoPressToRefreshesOfTheLists) {
    timing.pressBound = 600ms;
    timing.backgroundHandOver = 100ms;
    timed.AnswerAfter(400ms);
    Start();
    Request("first");  // as for a window newly found: someone waits for it
    ASSERT_TRUE(Answered(1));

    std::atomic<bool> refreshing{true};
    std::thread refresher([&] {
        while (refreshing) {
            bridge->RequestObjectLists("background", [](Delivery, const nlohmann::json&) {}, true);
            std::this_thread::sleep_for(20ms);
        }
    });
    const Names names = {"p0", "p1", "p2", "p3", "p4", "p5"};
    for (const std::string& name : names) {
        Press(name);
        std::this_thread::sleep_for(500ms);
    }
    refreshing = false;
    refresher.join();
    for (const std::string& name : names) {
        ASSERT_TRUE(Done(name));
        EXPECT_EQ(OutcomeOf(name)->delivery, Delivery::Taken) << name << ": " << DescribeDelivery(OutcomeOf(name)->delivery);
    }
    const Names handedOver = HandedOver();
    EXPECT_EQ(std::count(handedOver.begin(), handedOver.end(), "lists"), 1);
}

// Stopping never waits for more than the hand-over under way; what is still queued is dropped.
TEST_F(BridgeTest, StopWithAHandOverPendingOnAHungLumetra) {
    timing.pressBound = 1000ms;
    timing.listHandOver = 1000ms;
    constexpr auto kMargin = 1000ms;
    for (const bool press : {true, false}) {
        SCOPED_TRACE(press ? "a press" : "an object-list script");
        Start();
        desktop.Hang(true);
        const std::size_t before = timed.HandOvers().size();
        if (press) {
            Press("a");
        } else {
            Request();
        }
        ASSERT_TRUE(WaitUntil([&] { return timed.HandOvers().size() == before + 1; }));
        Press("b");
        Request();
        const auto stopping = Clock::now();
        bridge->Stop();
        EXPECT_LE(Clock::now() - stopping, 1000ms + kMargin);
        EXPECT_FALSE(OutcomeOf("b"));
        if (press) {
            EXPECT_EQ(OutcomeOf("a")->delivery, Delivery::TimedOut);
            EXPECT_TRUE(Answers().empty());
        } else {
            // The exchange's own waiter hears that it timed out; the one queued behind it nothing.
            ASSERT_EQ(Answers().size(), 1u);
            EXPECT_EQ(Answers()[0].delivery, Delivery::TimedOut);
        }
        bridge.reset();
        desktop.Hang(false);
        ClearRecords();
    }
}

TEST_F(BridgeTest, ACallbackThatThrowsHarmsNoOther) {
    Start();
    lumetra.HoldPresses();
    Press("a");
    ASSERT_TRUE(WaitUntil([&] { return HandedOver().size() == 1; }));
    PressJob throwing;
    throwing.templateName = kSwitchToSceneTemplate;
    throwing.window = 0x200;
    throwing.madeAt = Clock::now();
    throwing.onDone = [](Delivery) { throw std::runtime_error("press handler failed"); };
    bridge->Press(std::move(throwing));
    Press("b");
    bridge->RequestObjectLists("", [](Delivery, const nlohmann::json&) { throw std::runtime_error("waiter failed"); });
    Request();
    lumetra.Release();
    ASSERT_TRUE(Done("b"));
    EXPECT_EQ(OutcomeOf("b")->delivery, Delivery::Taken);
    ASSERT_TRUE(Answered(1));
    EXPECT_EQ(Answers()[0].answer, Exchange(1));
    EXPECT_TRUE(Idle());
}

}  // namespace
}  // namespace bridge_test
