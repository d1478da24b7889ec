/*
 * Answers a control request by validating its members, changing the engine's model or switches,
 * and building a JSON reply. The command name picks the branch. Every exception is turned into an
 * error reply. A command no branch knows falls through and returns JSON null for the caller to try
 * elsewhere.
 */
#include "ControlCommands.h"

#include <stdexcept>
#include <string>

namespace {

// A missing or non-string member throws invalid_argument, which the handler's catch turns into
// {"ok":false,...}. For example, {"cmd":5} yields the error "\"cmd\" must be a string".
std::string Text(const nlohmann::json& request, const char* member) {
    const auto found = request.find(member);
    if (found == request.end() || !found->is_string()) {
        throw std::invalid_argument(std::string("\"") + member + "\" must be a string");
    }
    return found->get<std::string>();
}

bool Flag(const nlohmann::json& request, const char* member) {
    const auto found = request.find(member);
    if (found == request.end() || !found->is_boolean()) {
        throw std::invalid_argument(std::string("\"") + member + "\" must be true or false");
    }
    return found->get<bool>();
}

// Commands that change the model answer with the model's title, so a caller learns the new title
// without another get_state.
nlohmann::json TitleResponse(ScriptEngine& engine) { return {{"ok", true}, {"title", engine.Model().Title()}}; }

}  // namespace

nlohmann::json ErrorResponse(const std::string& message) { return {{"ok", false}, {"error", message}}; }

nlohmann::json HandleEngineCommand(ScriptEngine& engine, const nlohmann::json& request) {
    ObjectModel& model = engine.Model();
    // Exceptions from the model methods and from ParseObjectKind also end up in ErrorResponse, not
    // only those from member checks.
    try {
        const std::string command = Text(request, "cmd");
        if (command == "get_state") {
            // The title and behaviour members here are the ones the window side's poller reads on
            // each round.
            return {{"ok", true},
                    {"state", model.ToJson()},
                    {"title", model.Title()},
                    {"behaviour", BehaviourToJson(engine.Settings())}};
        }
        if (command == "get_log") {
            nlohmann::json log = nlohmann::json::array();
            for (const ScriptLogEntry& entry : engine.Log()) log.push_back(LogEntryToJson(entry));
            return {{"ok", true}, {"log", log}};
        }
        if (command == "switch_scene") {
            model.SwitchScene(Text(request, "name"));
            return TitleResponse(engine);
        }
        if (command == "set_hotkey") {
            model.SetHotkey(Text(request, "name"), Flag(request, "pressed"));
            return TitleResponse(engine);
        }
        if (command == "set_output") {
            model.SetOutput(Text(request, "name"), Flag(request, "enabled"));
            return TitleResponse(engine);
        }
        if (command == "add") {
            // For this call and the rename and delete branches, the kind is parsed before the
            // model is touched, so an unknown kind throws first.
            model.Add(ParseObjectKind(Text(request, "kind")), Text(request, "name"));
            return TitleResponse(engine);
        }
        if (command == "rename") {
            model.Rename(ParseObjectKind(Text(request, "kind")), Text(request, "name"), Text(request, "new_name"));
            return TitleResponse(engine);
        }
        if (command == "delete") {
            model.Delete(ParseObjectKind(Text(request, "kind")), Text(request, "name"));
            return TitleResponse(engine);
        }
        if (command == "set_behaviour") {
            // Only cmd and id are removed, so every other member must name a switch. For example,
            // {"cmd":"set_behaviour","id":3,"hang":true} leaves {"hang":true}, while any extra
            // member makes ApplyBehaviour throw.
            nlohmann::json changes = request;
            changes.erase("cmd");
            changes.erase("id");
            ApplyBehaviour(engine.Settings(), changes);
            return {{"ok", true}, {"behaviour", BehaviourToJson(engine.Settings())}};
        }
    } catch (const std::exception& error) {
        return ErrorResponse(error.what());
    }
    // This point is reached only when cmd is a string that no branch matches; a missing cmd has
    // already produced an error reply.
    return nullptr;
}
