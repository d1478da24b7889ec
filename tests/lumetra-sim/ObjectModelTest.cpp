/*
 * Tests the simulator's object model of scenes, hotkeys and outputs. Each test builds a model from
 * a JSON collection, edits it, and checks the title, the name lists, the current scene or the
 * ToJson form. Refused edits must throw ModelError with an exact message and leave ToJson
 * unchanged. The title is also read back through the plugin's ParseAppTitle, which ties the
 * model's title format to that parser.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ObjectModel.h"
#include "bridge/AppWindow.h"

namespace {

using nlohmann::json;

// Three scenes with Scene 2 current. Recording has no enabled member and starts disabled, which is
// why the unchanged title lists only Main Out and Stream.
ObjectModel Collection() {
    return ObjectModel::FromJson(json::parse(R"({
        "scenes": ["Intro", "Scene 2", "Café Talk"],
        "current_scene": "Scene 2",
        "hotkeys": [{"name": "Mute"}, {"name": "Marker", "pressed": true}],
        "outputs": [{"name": "Main Out", "enabled": true}, {"name": "Recording"}, {"name": "Stream", "enabled": true}]
    })"));
}

// The title is the plugin's only view of the model: it must read back as the current scene and
// the enabled outputs, in the model's order.
TEST(ObjectModel, TitleReadsBackThroughThePluginsParser) {
    struct Case {
        std::function<void(ObjectModel&)> change;
        std::string title;
        std::vector<std::string> outputs;
    };
    // Outputs appear in the model's order, not the order they were enabled, so enabling Recording
    // still gives Recording|Stream. With no output enabled, the bracketed part is left out
    // entirely. A renamed output keeps its place.
    const Case cases[] = {
        {[](ObjectModel&) {}, "Scene 2 - Lumetra [Main Out|Stream]", {"Main Out", "Stream"}},
        {[](ObjectModel& m) { m.SetOutput("Main Out", false); m.SetOutput("Stream", false); },
         "Scene 2 - Lumetra", {}},
        {[](ObjectModel& m) { m.SetOutput("Main Out", false); m.SetOutput("Recording", true); m.SwitchScene("Café Talk"); },
         "Café Talk - Lumetra [Recording|Stream]", {"Recording", "Stream"}},
        {[](ObjectModel& m) { m.Rename(ObjectKind::Output, "Stream", "Twitch 1"); m.Delete(ObjectKind::Output, "Main Out"); },
         "Scene 2 - Lumetra [Twitch 1]", {"Twitch 1"}},
    };
    for (const Case& c : cases) {
        ObjectModel model = Collection();
        c.change(model);
        EXPECT_EQ(model.Title(), c.title);
        AppWindowInfo info;
        // The parser must accept every title the model produces and give back the same scene and
        // output list.
        ASSERT_TRUE(ParseAppTitle(model.Title(), info));
        EXPECT_EQ(info.sceneName, model.CurrentScene());
        EXPECT_EQ(info.outputNames, c.outputs);
    }
}

TEST(ObjectModel, EditsKeepOrderStateAndOneCurrentScene) {
    ObjectModel model = Collection();
    // Renaming the current scene keeps it current under the new name.
    model.Rename(ObjectKind::Scene, "Scene 2", "Zwei");
    EXPECT_EQ(model.CurrentScene(), "Zwei");
    model.Rename(ObjectKind::Hotkey, "Marker", "Flag");
    // Renaming keeps the hotkey at index 1 along with its pressed state.
    EXPECT_TRUE(model.Hotkeys()[1].pressed);
    model.Add(ObjectKind::Scene, "Outro");
    // Add appends at the end.
    EXPECT_EQ(model.Names(ObjectKind::Scene), (std::vector<std::string>{"Intro", "Zwei", "Café Talk", "Outro"}));

    model.Delete(ObjectKind::Scene, "Zwei");
    // Deleting the current scene makes the first remaining scene current.
    EXPECT_EQ(model.CurrentScene(), "Intro");  // the first remaining
    model.Delete(ObjectKind::Scene, "Outro");
    // Deleting a scene that is not current leaves the current one as it is.
    EXPECT_EQ(model.CurrentScene(), "Intro");
}

TEST(ObjectModel, RefusedEditsChangeNothing) {
    ObjectModel single = ObjectModel::FromJson(json::parse(R"({"scenes":["Solo"],"hotkeys":[],"outputs":[]})"));
    struct Case {
        ObjectModel model;
        std::function<void(ObjectModel&)> edit;
        const char* message;
    };
    // Names are matched exactly and per kind: "intro" is not Intro, and the output Main Out is not
    // a hotkey. Empty names and duplicates are refused, and the last case keeps a collection from
    // being left with no scene.
    const Case cases[] = {
        {Collection(), [](ObjectModel& m) { m.SwitchScene("intro"); }, "no scene named \"intro\""},
        {Collection(), [](ObjectModel& m) { m.SetHotkey("Main Out", true); }, "no hotkey named \"Main Out\""},
        {Collection(), [](ObjectModel& m) { m.SetOutput("", true); }, "no output named \"\""},
        {Collection(), [](ObjectModel& m) { m.Add(ObjectKind::Scene, "Intro"); }, "the scene \"Intro\" exists already"},
        {Collection(), [](ObjectModel& m) { m.Add(ObjectKind::Output, ""); }, "output names cannot be empty"},
        {Collection(), [](ObjectModel& m) { m.Rename(ObjectKind::Hotkey, "Marker", "Mute"); },
         "the hotkey \"Mute\" exists already"},
        {Collection(), [](ObjectModel& m) { m.Rename(ObjectKind::Scene, "Nope", "X"); }, "no scene named \"Nope\""},
        {Collection(), [](ObjectModel& m) { m.Delete(ObjectKind::Output, "Nope"); }, "no output named \"Nope\""},
        {single, [](ObjectModel& m) { m.Delete(ObjectKind::Scene, "Solo"); }, "the only scene cannot be deleted"},
    };
    // Case is taken by value, so each edit works on its own copy of the model.
    for (Case c : cases) {
        const json before = c.model.ToJson();
        try {
            c.edit(c.model);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ModelError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Comparing ToJson before and after checks that a refused edit left no partial change.
        EXPECT_EQ(c.model.ToJson(), before) << c.message;
    }
}

TEST(ObjectModel, CollectionRoundTripsAndBadOnesAreRefused) {
    const ObjectModel model = Collection();
    // ToJson followed by FromJson reproduces the same JSON.
    EXPECT_EQ(ObjectModel::FromJson(model.ToJson()).ToJson(), model.ToJson());
    // Without current_scene, the first scene becomes current.
    EXPECT_EQ(ObjectModel::FromJson(json::parse(R"({"scenes":["A","B"],"hotkeys":[],"outputs":[]})")).CurrentScene(), "A");

    // Errors found while reading the collection carry the "collection:" prefix. A duplicate scene
    // or an unknown current scene gives the same message as the matching Add or SwitchScene
    // refusal, without the prefix. An unknown member such as a misspelt key is refused, not
    // ignored.
    const std::pair<const char*, const char*> bad[] = {
        {R"([])", "collection: the collection must be an object"},
        {R"({"hotkeys":[],"outputs":[]})", "collection: \"scenes\" is missing or has the wrong type"},
        {R"({"scenes":[],"hotkeys":[],"outputs":[]})", "collection: there must be at least one scene"},
        {R"({"scenes":["A"],"current_scene":"B","hotkeys":[],"outputs":[]})", "no scene named \"B\""},
        {R"({"scenes":["A","A"],"hotkeys":[],"outputs":[]})", "the scene \"A\" exists already"},
        {R"({"scenes":["A"],"hotkeys":[{"name":"H","pressd":true}],"outputs":[]})",
         "collection: unknown member \"pressd\" in a hotkey"},
        {R"({"scenes":["A"],"hotkeys":[],"outputs":[{"name":"O","enabled":"yes"}]})",
         "collection: \"enabled\" is missing or has the wrong type"},
        {R"({"scenes":[1],"hotkeys":[],"outputs":[]})", "collection: scene names must be strings"},
    };
    for (const auto& [text, message] : bad) {
        try {
            ObjectModel::FromJson(json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const ModelError& error) {
            EXPECT_EQ(std::string(error.what()), message) << text;
        }
    }
}

}  // namespace
