#pragma once
// The exact wire text of every message the plugin sends. Compact JSON, members in byte order;
// a string that is not valid UTF-8 throws nlohmann::json::type_error.

#include <nlohmann/json.hpp>
#include <string>

std::string RegistrationMessage(const std::string& registerEvent, const std::string& pluginUUID);
std::string SetTitleMessage(const std::string& title, const std::string& context);
std::string ShowAlertMessage(const std::string& context);
std::string ShowOkMessage(const std::string& context);
std::string SetSettingsMessage(const nlohmann::json& settings, const std::string& context);
std::string SetStateMessage(int state, const std::string& context);
// `feedback`: the dial layout's item values by item key.
std::string SetFeedbackMessage(const nlohmann::json& feedback, const std::string& context);
std::string LogMessageMessage(const std::string& message);
std::string SendToPropertyInspectorMessage(const std::string& action, const std::string& context,
                                           const nlohmann::json& payload);
