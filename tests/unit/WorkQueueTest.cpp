// The bridge worker's queue rules, as a table: each case queues presses and list waiters and says
// what every following step takes off the queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bridge/HandOverPace.h"
#include "bridge/WorkQueue.h"

namespace {

using namespace std::chrono_literals;
using Clock = WorkQueue::Clock;

constexpr std::chrono::milliseconds kBound{100};

// One line of a case: queue a press or a waiter, or take the next step and say what it was.
struct Action {
    enum Kind { AddPress, AddWaiter, Next } kind;
    std::string label;  // the press's template, or the waiter's name
    std::string tag;    // the waiter's own mark, to tell a replaced waiter from its replacement
    std::chrono::milliseconds at{0};  // when the press was made, or when the step is taken
    bool exchangeUnderWay = false;
    std::string expected;  // for Next
};

Action Press(const char* label, std::chrono::milliseconds madeAt) {
    return {Action::AddPress, label, "", madeAt, false, ""};
}
Action Waiter(const char* name, const char* tag) { return {Action::AddWaiter, name, tag, {}, false, ""}; }
Action Step(std::chrono::milliseconds at, const char* expected) { return {Action::Next, "", "", at, false, expected}; }
Action StepDuringExchange(std::chrono::milliseconds at, const char* expected) {
    return {Action::Next, "", "", at, true, expected};
}

struct Case {
    const char* name;
    std::vector<Action> actions;
};

// "press a", "give up a", "exchange m,n" (the tags of the waiters it serves, sorted) or "nothing".
// Each waiter answered writes its tag into `served`.
std::string Describe(WorkQueue::Step& step, std::vector<std::string>& served) {
    switch (step.kind) {
        case WorkQueue::Step::Nothing: return "nothing";
        case WorkQueue::Step::Press: return std::string("press ") + step.press.templateName;
        case WorkQueue::Step::GiveUpPress: return std::string("give up ") + step.press.templateName;
        case WorkQueue::Step::StartExchange: break;
    }
    served.clear();
    for (ListWaiter& waiter : step.waiters) waiter.onAnswer(Delivery::Taken, nullptr);
    std::vector<std::string> tags = served;
    std::sort(tags.begin(), tags.end());
    std::string text = "exchange ";
    for (std::size_t i = 0; i < tags.size(); ++i) text += (i ? "," : "") + tags[i];
    return text;
}

TEST(WorkQueue, Rules) {
    const Case cases[] = {
        {"nothing queued", {Step(0ms, "nothing"), StepDuringExchange(0ms, "nothing")}},
        {"presses in the order they were made",
         {Press("a", 0ms), Press("b", 1ms), Press("c", 2ms), Step(5ms, "press a"), Step(5ms, "press b"),
          Step(5ms, "press c"), Step(5ms, "nothing")}},
        {"presses go ahead of waiters queued before them",
         {Waiter("scene", "w"), Press("a", 0ms), Press("b", 0ms), Step(1ms, "press a"), Step(1ms, "press b"),
          Step(1ms, "exchange w")}},
        {"presses go ahead while an exchange is under way",
         {Waiter("scene", "w"), Press("a", 0ms), StepDuringExchange(1ms, "press a"),
          StepDuringExchange(1ms, "nothing")}},
        {"a press just short of its bound is handed over", {Press("a", 0ms), Step(kBound - 1ms, "press a")}},
        {"a press at its bound is given up", {Press("a", 0ms), Step(kBound, "give up a")}},
        {"a press past its bound is given up", {Press("a", 0ms), Step(kBound + 50ms, "give up a")}},
        {"each press is measured from when it was made",
         {Press("a", 0ms), Press("b", 50ms), Step(120ms, "give up a"), Step(120ms, "press b")}},
        {"a press given up keeps its turn ahead of waiters",
         {Waiter("", "w"), Press("a", 0ms), Step(kBound, "give up a"), Step(kBound, "exchange w")}},
        {"no exchange while one is under way",
         {Waiter("scene", "w"), StepDuringExchange(0ms, "nothing"), StepDuringExchange(0ms, "nothing"),
          Step(0ms, "exchange w"), Step(0ms, "nothing")}},
        {"every waiter is served by one exchange",
         {Waiter("scene", "s"), Waiter("output", "o"), Waiter("", "u1"), Waiter("", "u2"),
          Step(0ms, "exchange o,s,u1,u2"), Step(0ms, "nothing")}},
        {"a waiter of the same name still waiting is replaced",
         {Waiter("scene", "s1"), Waiter("output", "o"), Waiter("scene", "s2"), Step(0ms, "exchange o,s2")}},
        {"waiters without a name are never replaced",
         {Waiter("", "u1"), Waiter("", "u2"), Waiter("", "u3"), Step(0ms, "exchange u1,u2,u3")}},
        {"a waiter after an exchange started waits for the next, with its name free again",
         {Waiter("scene", "s1"), Step(0ms, "exchange s1"), Waiter("scene", "s2"), Waiter("", "u"),
          StepDuringExchange(1ms, "nothing"), Step(2ms, "exchange s2,u")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkQueue queue;
        const Clock::time_point start = Clock::now();
        std::vector<std::unique_ptr<std::string>> labels;  // the presses' template names live here
        std::vector<std::string> served;
        for (const Action& action : c.actions) {
            switch (action.kind) {
                case Action::AddPress: {
                    labels.push_back(std::make_unique<std::string>(action.label));
                    PressJob press;
                    press.templateName = labels.back()->c_str();
                    press.madeAt = start + action.at;
                    queue.AddPress(std::move(press));
                    break;
                }
                case Action::AddWaiter:
                    queue.AddListWaiter({action.label, [&served, tag = action.tag](Delivery, const nlohmann::json&) {
                                             served.push_back(tag);
                                         }});
                    break;
                case Action::Next: {
                    WorkQueue::Step step = queue.Next(start + action.at, kBound, action.exchangeUnderWay);
                    EXPECT_EQ(Describe(step, served), action.expected);
                    break;
                }
            }
        }
        EXPECT_FALSE(queue.HasPresses());
    }
}

// What the worker looks at between steps.
TEST(WorkQueue, SaysWhatIsQueued) {
    WorkQueue queue;
    EXPECT_FALSE(queue.HasPresses());
    EXPECT_FALSE(queue.HasListWaiters());
    queue.AddListWaiter({"scene", [](Delivery, const nlohmann::json&) {}});
    EXPECT_FALSE(queue.HasPresses());
    EXPECT_TRUE(queue.HasListWaiters());
    queue.AddPress(PressJob{});
    EXPECT_TRUE(queue.HasPresses());
    queue.Next(Clock::now(), kBound, false);
    EXPECT_FALSE(queue.HasPresses());
    EXPECT_TRUE(queue.HasListWaiters());
    queue.Next(Clock::now(), kBound, false);
    EXPECT_FALSE(queue.HasListWaiters());
}

// Whether refreshes that only keep the lists fresh may hand over: each case notes hand-overs in
// turn (how long each took, and what became of it) and says what the pace is after each.
TEST(HandOverPace, LumetraIsSlowFromASlowAnswerUntilAQuickOne) {
    struct Note {
        std::chrono::milliseconds took;
        Delivery delivery;
        bool slowAfter;
    };
    const struct {
        const char* name;
        std::vector<Note> notes;
    } cases[] = {
        {"quick at first", {}},
        {"quick answers", {{0ms, Delivery::Taken, false}, {100ms, Delivery::Declined, false}}},
        {"a slow answer, then a quick one",
         {{101ms, Delivery::Taken, true}, {5ms, Delivery::Taken, false}}},
        {"a time-out, however short", {{20ms, Delivery::TimedOut, true}, {5ms, Delivery::Refused, false}}},
        {"no window or no file says nothing of the pace",
         {{500ms, Delivery::TimedOut, true},
          {0ms, Delivery::WindowGone, true},
          {0ms, Delivery::NoLumetra, true},
          {0ms, Delivery::NotWritten, true},
          {0ms, Delivery::TooLate, true},
          {0ms, Delivery::NotRun, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandOverPace pace(100ms);
        EXPECT_FALSE(pace.Slow());
        const Clock::time_point began = Clock::now();
        for (const Note& note : c.notes) {
            pace.Note(began, began + note.took, note.delivery);
            EXPECT_EQ(pace.Slow(), note.slowAfter) << note.took.count() << " ms, " << DescribeDelivery(note.delivery);
        }
    }
}

}  // namespace
