/*
 * Tests DispatchEvent, which parses one Stream Deck message, reads its event name and calls the
 * matching operation on the plugin. It also tests the JsonFields helpers that read members only
 * when their type is right. RecordingPlugin logs each call as text of the form
 * "Name(arg|arg|...)", so each table row can check that exactly the expected call, with its
 * arguments, was made, or none. Missing or mistyped members become empty text or null rather than
 * refusals. Unknown events, and text that is not exactly one JSON object, call nothing. Parse
 * errors and exceptions thrown by an operation reach the caller.
 */
#include <gtest/gtest.h>

#include "streamdeck/EventDispatch.h"
#include "streamdeck/JsonFields.h"
#include "support/RecordingPlugin.h"

namespace {

struct DispatchCase {
    const char* name;
    const char* message;
    const char* call;  // "" when no operation may be called
};

class DispatchTable : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, CallsExactlyTheNamedOperation) {
    RecordingPlugin plugin;
    // Some rows throw, such as those with bad JSON. The exception is swallowed because only the
    // recorded calls are checked here.
    try {
        DispatchEvent(plugin, GetParam().message);
    } catch (const std::exception&) {
    }
    const auto calls = plugin.Calls();
    if (std::string(GetParam().call).empty()) {
        // gtest streams the message only when the expectation fails, so front() is reached only
        // when the list is not empty.
        EXPECT_TRUE(calls.empty()) << calls.front();
    } else {
        // ASSERT ends the test before calls[0] is read if the count is not exactly one.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], GetParam().call);
    }
}

// Arguments are recorded as action, context, payload, device, with payload and deviceInfo printed
// as JSON, or null when absent. sendToPlugin passes no device, so its last field is empty. Event
// names match case exactly, so "KeyDown" calls nothing. A numeric context reads as empty, and an
// array payload reads as null. Trailing white space is accepted, but trailing text or a second
// value calls nothing.
INSTANTIATE_TEST_SUITE_P(
    Events, DispatchTable,
    testing::Values(
        DispatchCase{"keyDown",
                     R"({"event":"keyDown","action":"a","context":"c","device":"d","payload":{"state":1}})",
                     R"(KeyDown(a|c|{"state":1}|d))"},
        DispatchCase{"keyUp", R"({"event":"keyUp","action":"a","context":"c","device":"d","payload":{}})",
                     "KeyUp(a|c|{}|d)"},
        DispatchCase{"willAppear",
                     R"({"event":"willAppear","action":"a","context":"c","device":"d","payload":{"x":1}})",
                     R"(WillAppear(a|c|{"x":1}|d))"},
        DispatchCase{"willDisappear", R"({"event":"willDisappear","action":"a","context":"c","device":"d"})",
                     "WillDisappear(a|c|null|d)"},
        DispatchCase{"deviceDidConnect",
                     R"({"event":"deviceDidConnect","device":"d","deviceInfo":{"type":0}})",
                     R"(DeviceDidConnect(d|{"type":0}))"},
        DispatchCase{"deviceDidConnect_without_info", R"({"event":"deviceDidConnect","device":"d"})",
                     "DeviceDidConnect(d|null)"},
        DispatchCase{"deviceDidDisconnect", R"({"event":"deviceDidDisconnect","device":"d"})",
                     "DeviceDidDisconnect(d)"},
        DispatchCase{
            "sendToPlugin",
            R"({"event":"sendToPlugin","action":"a","context":"c","payload":{"lm_object_name":"S"}})",
            R"(SendToPlugin(a|c|{"lm_object_name":"S"}|))"},
        DispatchCase{"inspectorAppear",
                     R"({"event":"propertyInspectorDidAppear","action":"a","context":"c","device":"d"})",
                     "PropertyInspectorDidAppear(a|c|d)"},
        DispatchCase{"inspectorDisappear",
                     R"({"event":"propertyInspectorDidDisappear","action":"a","context":"c","device":"d"})",
                     "PropertyInspectorDidDisappear(a|c|d)"},
        DispatchCase{
            "didReceiveSettings",
            R"({"event":"didReceiveSettings","action":"a","context":"c","device":"d","payload":{"settings":{}}})",
            R"(DidReceiveSettings(a|c|{"settings":{}}|d))"},
        DispatchCase{
            "dialRotate",
            R"({"event":"dialRotate","action":"a","context":"c","device":"d","payload":{"controller":"Encoder","ticks":-2}})",
            R"(DialRotate(a|c|{"controller":"Encoder","ticks":-2}|d))"},
        DispatchCase{"dialDown",
                     R"({"event":"dialDown","action":"a","context":"c","device":"d","payload":{}})",
                     "DialDown(a|c|{}|d)"},
        DispatchCase{"dialUp", R"({"event":"dialUp","action":"a","context":"c","device":"d","payload":{}})",
                     "DialUp(a|c|{}|d)"},
        DispatchCase{
            "touchTap",
            R"({"event":"touchTap","action":"a","context":"c","device":"d","payload":{"hold":false,"tapPos":[3,4]}})",
            R"(TouchTap(a|c|{"hold":false,"tapPos":[3,4]}|d))"},
        DispatchCase{"members_absent", R"({"event":"keyDown"})", "KeyDown(||null|)"},
        DispatchCase{"context_is_a_number", R"({"event":"keyDown","context":7,"action":"a"})",
                     "KeyDown(a||null|)"},
        DispatchCase{"payload_is_an_array", R"({"event":"keyDown","payload":[1,2]})", "KeyDown(||null|)"},
        DispatchCase{"white_space_after", "{\"event\":\"keyUp\"} \n\t ", "KeyUp(||null|)"},
        DispatchCase{"capital_K", R"({"event":"KeyDown"})", ""},
        DispatchCase{"unknown_event", R"({"event":"titleParametersDidChange","context":"c"})", ""},
        DispatchCase{"event_not_a_string", R"({"event":1})", ""},
        DispatchCase{"no_event", R"({"context":"c"})", ""},
        DispatchCase{"trailing_garbage", R"({"event":"keyDown"} x)", ""},
        DispatchCase{"two_values", R"({"event":"keyDown"}{"event":"keyUp"})", ""},
        DispatchCase{"array", "[]", ""},
        DispatchCase{"number", "42", ""},
        DispatchCase{"not_json", "keyDown", ""},
        DispatchCase{"empty", "", ""}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// An unclosed "{" surfaces as nlohmann's parse_error. throwForContext makes the recording plugin
// throw for the context "boom", and that runtime_error passes through DispatchEvent.
TEST(DispatchEvent, ParseErrorsAndOperationFailuresReachTheCaller) {
    RecordingPlugin plugin;
    EXPECT_THROW(DispatchEvent(plugin, "{"), nlohmann::json::parse_error);
    plugin.throwForContext = "boom";
    EXPECT_THROW(DispatchEvent(plugin, R"({"event":"keyUp","context":"boom"})"), std::runtime_error);
}

TEST(JsonFields, ReadOnlyWhatHasTheRightType) {
    const nlohmann::json value = {{"s", "text"}, {"n", 1}, {"o", {{"k", 2}}}, {"a", {1}}};
    // The default comes back for a member of the wrong type, for a missing key, and for a value
    // that is not an object.
    EXPECT_EQ(GetStringField(value, "s", "d"), "text");
    EXPECT_EQ(GetStringField(value, "n", "d"), "d");
    EXPECT_EQ(GetStringField(value, "missing", "d"), "d");
    EXPECT_EQ(GetStringField(nlohmann::json::array({"s"}), "s", "d"), "d");

    // GetObjectField writes out only when it returns true. The three failures leave "kept"
    // untouched: an array member, a string member, and a value that is not an object.
    nlohmann::json out = "kept";
    EXPECT_FALSE(GetObjectField(value, "a", out));
    EXPECT_FALSE(GetObjectField(value, "s", out));
    EXPECT_FALSE(GetObjectField(42, "o", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(GetObjectField(value, "o", out));
    EXPECT_EQ(out, (nlohmann::json{{"k", 2}}));
}

}  // namespace
