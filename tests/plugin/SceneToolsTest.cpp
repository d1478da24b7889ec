// The scene tools: back to the scene on air before, a cycle through a list of scenes, and output
// keys that only show.

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

constexpr const char* kPrevious = "com.korvane.lumetra.previousscene";
constexpr const char* kCycle = "com.korvane.lumetra.scenecycle";

class SceneTools : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        lumetra.SetObjects({{"scenes", {"Intro", "Live", "Outro", "Elsewhere"}}, {"outputs", {"Stream"}}});
    }

    // The scenes Lumetra was asked to switch to so far.
    const Events& Switched() {
        const std::string call = "lumetra.switch_scene(\"";
        for (const std::string& script : TakeScripts()) {
            if (script.rfind(call, 0) == 0) switched.push_back(script.substr(call.size(), script.size() - call.size() - 2));
        }
        return switched;
    }

    // Lumetra switches, as the watcher would report it.
    void OnAir(const std::string& scene) { ShowLumetra(scene + " - Lumetra"); }

    Events switched;
};

TEST_F(SceneTools, PreviousSceneGoesBackToTheSceneOnAirBeforeAndToggles) {
    plugin->WillAppear(kPrevious, "back", json::object(), "dev");
    EXPECT_EQ(LastTitle("back"), "No\nprevious\nscene");
    EXPECT_TRUE(SentFor("back", "sendToPropertyInspector").empty()) << "nothing to choose: no list";
    plugin->KeyDown(kPrevious, "back", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("back", "showAlert").size(), 1u);

    // A switch made in Lumetra itself.
    OnAir("Intro");
    EXPECT_EQ(LastTitle("back"), "Elsewhere");
    OnAir("Live");
    EXPECT_EQ(LastTitle("back"), "Intro");
    plugin->KeyDown(kPrevious, "back", {{"state", 0}}, "dev");
    plugin->KeyUp(kPrevious, "back", {{"state", 0}}, "dev");
    EXPECT_EQ(Switched(), Events{"Intro"});
    // Lumetra switched: pressing again goes back again.
    OnAir("Intro");
    EXPECT_EQ(LastTitle("back"), "Live");
    plugin->KeyDown(kPrevious, "back", {{"state", 0}}, "dev");
    EXPECT_EQ(Switched(), (Events{"Intro", "Live"}));
    EXPECT_TRUE(SentFor("back", "setState").empty());

    // A switch made from the deck counts the same.
    plugin->WillAppear(kScene, "outro", Settings("Outro"), "dev");
    plugin->KeyDown(kScene, "outro", {{"state", 0}}, "dev");
    OnAir("Outro");
    EXPECT_EQ(LastTitle("back"), "Intro");

    // Lumetra closed and opened again: nothing seen before it.
    ShowLumetra("");
    EXPECT_EQ(LastTitle("back"), "closed");
    OnAir("Live");
    EXPECT_EQ(LastTitle("back"), "No\nprevious\nscene");
    EXPECT_EQ(SentFor("back", "showAlert").size(), 1u);
}

TEST_F(SceneTools, PreviousSceneThatNoLongerExistsAlerts) {
    plugin->WillAppear(kPrevious, "back", json::object(), "dev");
    OnAir("Gone");
    OnAir("Intro");
    plugin->KeyDown(kPrevious, "back", {{"state", 0}}, "dev");
    EXPECT_EQ(Switched(), Events{"Gone"});
    EXPECT_EQ(SentFor("back", "showAlert").size(), 1u);
}

TEST_F(SceneTools, ASceneCycleStepsThroughItsListAndWraps) {
    OnAir("Elsewhere");
    plugin->WillAppear(kCycle, "cycle", {{"settings", {{"lm_scene_list", {"Intro", "Live", "Outro"}}}}}, "dev");
    // Elsewhere is not in the list: the first comes next, and the key is dark.
    EXPECT_EQ(EventsFor("cycle"),
              (Events{"setTitle Intro", "setState 0", R"(inspector {"options":["Intro","Live","Outro","Elsewhere"]})"}));
    for (const char* next : {"Intro", "Live", "Outro", "Intro"}) {
        SCOPED_TRACE(next);
        plugin->KeyDown(kCycle, "cycle", {{"state", 0}}, "dev");
        plugin->KeyUp(kCycle, "cycle", {{"state", 0}}, "dev");
        ASSERT_EQ(Switched().back(), next);
        OnAir(next);
        EXPECT_EQ(LastState("cycle"), 1);
    }
    EXPECT_EQ(Switched(), (Events{"Intro", "Live", "Outro", "Intro"}));
    EXPECT_EQ(LastTitle("cycle"), "Live");

    // The inspector changes the list: the key shows its next scene at once, and nothing is rebound.
    plugin->SendToPlugin(kCycle, "cycle", {{"lm_scene_list", {"Outro", "Live"}}}, "dev");
    EXPECT_EQ(LastTitle("cycle"), "Outro");
    EXPECT_EQ(LastState("cycle"), 0);
    plugin->PropertyInspectorDidAppear(kCycle, "cycle", "dev");
    Advance(3s);
    plugin->PropertyInspectorDidDisappear(kCycle, "cycle", "dev");
    EXPECT_TRUE(SentFor("cycle", "setSettings").empty());

    // An empty list has nothing to switch to.
    plugin->SendToPlugin(kCycle, "cycle", {{"lm_scene_list", json::array()}}, "dev");
    plugin->KeyDown(kCycle, "cycle", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("cycle", "showAlert").size(), 1u);
}

TEST_F(SceneTools, ASceneCycleDialTurnsThroughItsListAndPushSwitches) {
    OnAir("Elsewhere");
    plugin->WillAppear(kCycle, "dial", DialAppearance("", {{"lm_scene_list", {"Intro", "Live", "Outro"}}}), "dev");
    const auto turn = [&](int ticks) {
        plugin->DialRotate(kCycle, "dial", {{"ticks", ticks}}, "dev");
        return Strips(SentFor("dial")).back();
    };
    EXPECT_EQ(turn(1), "Intro|Off air");
    EXPECT_EQ(turn(1), "Live|Off air");
    EXPECT_EQ(turn(-2), "Outro|Off air");
    plugin->DialDown(kCycle, "dial", json::object(), "dev");
    EXPECT_EQ(Switched(), Events{"Outro"});
    OnAir("Outro");
    EXPECT_EQ(Strips(SentFor("dial")).back(), "Outro|On air");
    EXPECT_EQ(SentFor("dial", "setSettings").back()["payload"],
              json({{"lm_object_name", "Outro"}, {"lm_scene_list", {"Intro", "Live", "Outro"}}}));
}

// An output key or dial that only shows follows its output and counts its time on air, and a press
// changes nothing in Lumetra: it says "Show only" for a moment.
TEST_F(SceneTools, AnOutputThatOnlyShowsChangesNothing) {
    ShowLumetra("Intro - Lumetra [Stream]");
    plugin->WillAppear(kOutput, "live", SettingsWith("Stream", {{"lm_output_mode", "none"}, {"lm_show_time", true}}),
                       "dev");
    plugin->WillAppear(kOutput, "dial", DialAppearance("Stream", {{"lm_output_mode", "none"}}), "dev");
    EXPECT_EQ(LastState("live"), 1);
    Advance(2s);
    EXPECT_EQ(LastTitle("live"), "Stream\n0:02");
    plugin->KeyDown(kOutput, "live", {{"state", 1}}, "dev");
    plugin->KeyUp(kOutput, "live", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "dial", json::object(), "dev");
    plugin->TouchTap(kOutput, "dial", json::object(), "dev");
    EXPECT_EQ(LastTitle("live"), "Show\nonly");
    EXPECT_EQ(Strips(SentFor("dial")).back(), "Stream|Show only");
    EXPECT_TRUE(TakeScripts().empty());
    Advance(1s);
    EXPECT_EQ(LastTitle("live"), "Stream\n0:03");
    EXPECT_EQ(Strips(SentFor("dial")).back(), "Stream|On");
    EXPECT_EQ(LastState("live"), 1);
    EXPECT_TRUE(SentFor("live", "showAlert").empty());
    EXPECT_TRUE(SentFor("live", "showOk").empty());
}

}  // namespace
}  // namespace plugin_test
