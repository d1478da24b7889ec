/*
 * Checks the wire texts built by the outbound message functions. They must be compact JSON with
 * keys in sorted order at every level, and strings escaped the way nlohmann::json dumps them. Any
 * invalid UTF-8 in a field must throw rather than be sent.
 */
#include <gtest/gtest.h>

#include "streamdeck/OutboundMessages.h"

namespace {

TEST(OutboundMessages, WireTextsAreCompactAndOrdered) {
    const nlohmann::json settings = {{"zeta", 1}, {"lm_object_name", "Intro"}, {"alpha", {{"b", 2}, {"a", 1}}}};
    const std::pair<std::string, std::string> cases[] = {
        {RegistrationMessage("registerPlugin", "U1"), R"({"event":"registerPlugin","uuid":"U1"})"},
        {SetTitleMessage("Main\nStage", "c1"),
         R"({"context":"c1","event":"setTitle","payload":{"target":0,"title":"Main\nStage"}})"},
        {SetTitleMessage("", "c1"), R"({"context":"c1","event":"setTitle","payload":{"target":0,"title":""}})"},
        {ShowAlertMessage("c1"), R"({"context":"c1","event":"showAlert"})"},
        {ShowOkMessage("c1"), R"({"context":"c1","event":"showOk"})"},
        {SetSettingsMessage(nullptr, "c1"), R"({"context":"c1","event":"setSettings","payload":null})"},
        {SetSettingsMessage(settings, "c1"),
         R"({"context":"c1","event":"setSettings","payload":{"alpha":{"a":1,"b":2},"lm_object_name":"Intro","zeta":1}})"},
        {SetStateMessage(1, "c1"), R"({"context":"c1","event":"setState","payload":{"state":1}})"},
        {SetStateMessage(0, "c1"), R"({"context":"c1","event":"setState","payload":{"state":0}})"},
        {SetStateMessage(-3, "c1"), R"({"context":"c1","event":"setState","payload":{"state":-3}})"},
        {SetFeedbackMessage({{"value", "On air"}, {"title", "Intro \"1\""}}, "c1"),
         R"({"context":"c1","event":"setFeedback","payload":{"title":"Intro \"1\"","value":"On air"}})"},
        {SendToPropertyInspectorMessage("act", "c1", {{"options", {"A", "B"}}}),
         R"({"action":"act","context":"c1","event":"sendToPropertyInspector","payload":{"options":["A","B"]}})"},
        {SendToPropertyInspectorMessage("act", "c1", 5),
         R"({"action":"act","context":"c1","event":"sendToPropertyInspector","payload":5})"},
        {LogMessageMessage("WARNING event \"keyDown\" failed: x\n"),
         R"({"event":"logMessage","payload":{"message":"WARNING event \"keyDown\" failed: x\n"}})"},
        {SetTitleMessage("Überblick \"Q\" \\ \x01", "c1"),
         "{\"context\":\"c1\",\"event\":\"setTitle\",\"payload\":{\"target\":0,\"title\":\"Überblick \\\"Q\\\" \\\\ "
         "\\u0001\"}}"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// A lone \xff, a cut two-byte sequence such as \xc3, or Latin-1 bytes like \xe9 make
// nlohmann::json's dump throw type_error under its default strict error handling.
TEST(OutboundMessages, InvalidUtf8Throws) {
    EXPECT_THROW(SetTitleMessage("bad \xff", "c"), nlohmann::json::type_error);
    EXPECT_THROW(SetStateMessage(1, "cut \xc3"), nlohmann::json::type_error);
    EXPECT_THROW(SetSettingsMessage({{"lm_object_name", "\xfe"}}, "c"), nlohmann::json::type_error);
    EXPECT_THROW(RegistrationMessage("r", "\x80"), nlohmann::json::type_error);
    EXPECT_THROW(LogMessageMessage("lost \xe9t\xe9"), nlohmann::json::type_error);
    EXPECT_THROW(SetFeedbackMessage({{"title", "cut \xc3"}}, "c"), nlohmann::json::type_error);
}

}  // namespace
