#include <gtest/gtest.h>

#include "plugin/ListRules.h"

namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

const Names kScenes = {"Intro", "Live", "Outro"};

TEST(ListInAnswer, TakesTheKindsMemberOnlyWhenItIsAListOfNames) {
    const json answer = {{"scenes", {"Intro", "Live"}}, {"hotkeys", json::array()}, {"outputs", {"Stream", 3}}};
    EXPECT_EQ(ListInAnswer(ActionKind::Scene, answer), Names({"Intro", "Live"}));
    EXPECT_EQ(ListInAnswer(ActionKind::Hotkey, answer), Names{});
    EXPECT_EQ(ListInAnswer(ActionKind::Output, answer), std::nullopt);  // one name is a number
    EXPECT_EQ(ListInAnswer(ActionKind::Other, answer), std::nullopt);
    for (const json& odd : {json(nullptr), json::array({"Intro"}), json("scenes"), json{{"scenes", "Intro"}},
                            json{{"scenes", {{"a", 1}}}}}) {
        EXPECT_EQ(ListInAnswer(ActionKind::Scene, odd), std::nullopt) << odd.dump();
    }
}

TEST(AutoSelection, PicksTheFirstNameOnlyForAKeyWhoseNameIsNotListed) {
    EXPECT_EQ(AutoSelection(kScenes, "Live"), std::nullopt);
    EXPECT_EQ(AutoSelection(kScenes, "Gone"), "Intro");
    EXPECT_EQ(AutoSelection(kScenes, ""), "Intro");
    EXPECT_EQ(AutoSelection({}, "Gone"), std::nullopt);
    EXPECT_EQ(AutoSelection({"", "B"}, ""), std::nullopt);  // an empty name listed is still listed
}

// A scene cycle switches to the scene after the one on air, wrapping, and to its first scene when
// the scene on air is not in its list.
TEST(NextInCycle, StepsThroughTheListFromTheSceneOnAir) {
    const std::pair<std::string, std::string> cases[] = {
        {"Intro", "Live"}, {"Live", "Outro"}, {"Outro", "Intro"}, {"Elsewhere", "Intro"}, {"", "Intro"},
    };
    for (const auto& [onAir, next] : cases) EXPECT_EQ(NextInCycle(kScenes, onAir), next) << onAir;
    EXPECT_EQ(NextInCycle({}, "Intro"), "");
    EXPECT_EQ(NextInCycle({"Solo"}, "Solo"), "Solo");
    // A scene listed twice steps on from its first place.
    EXPECT_EQ(NextInCycle({"A", "B", "A", "C"}, "A"), "B");
}

TEST(TurnedBinding, MovesTicksPlacesWrappingAtBothEnds) {
    struct Case {
        std::string current;
        int ticks;
        std::string expected;
    };
    const Case cases[] = {
        {"Intro", 1, "Live"},  {"Live", -1, "Intro"}, {"Outro", 1, "Intro"}, {"Intro", -1, "Outro"},
        {"Intro", 2, "Outro"}, {"Intro", 4, "Live"},  {"Live", -7, "Intro"}, {"Live", 0, "Live"},
        {"Intro", 3, "Intro"},  // a whole turn round comes back
        // A binding Lumetra does not list starts just outside the list on the side turned from.
        {"Gone", 1, "Intro"},  {"Gone", -1, "Outro"}, {"", 2, "Live"},       {"", -2, "Live"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnedBinding(kScenes, c.current, c.ticks), c.expected) << c.current << " by " << c.ticks;
    }
    EXPECT_EQ(TurnedBinding({}, "Intro", 3), "Intro");
    EXPECT_EQ(TurnedBinding(kScenes, "Intro", 2147483647), kScenes[2147483647 % 3]);
    EXPECT_EQ(TurnedBinding(kScenes, "Intro", -2147483647 - 1), "Live");
}

}  // namespace
