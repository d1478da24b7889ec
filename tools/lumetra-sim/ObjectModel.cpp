/*
 * Keeps three ordered lists of named objects plus the current scene's name, and applies the naming
 * rules through shared templates. Find and Existing look a name up linearly, AddTo, RenameIn and
 * DeleteFrom change one list, and every refusal is a ModelError whose text uses KindWord. FromJson
 * checks each member's presence and type, rejects unknown members and checks duplicates through
 * hash sets; ToJson writes the same shape back. Loading sets the current scene to the first scene
 * before an optional switch, and Rename and Delete of scenes keep it in step.
 */
#include "ObjectModel.h"

#include <algorithm>
#include <unordered_set>

namespace {

const char* KindWord(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Scene: return "scene";
        case ObjectKind::Hotkey: return "hotkey";
        case ObjectKind::Output: return "output";
    }
    // Reached only for a value outside the three enumerators.
    return "object";
}

template <typename Object>
auto Find(std::vector<Object>& objects, const std::string& name) {
    return std::find_if(objects.begin(), objects.end(), [&](const Object& o) { return o.name == name; });
}

template <typename Object>
Object& Existing(std::vector<Object>& objects, ObjectKind kind, const std::string& name) {
    const auto found = Find(objects, name);
    if (found == objects.end()) throw ModelError(std::string("no ") + KindWord(kind) + " named \"" + name + "\"");
    return *found;
}

void CheckNewName(ObjectKind kind, const std::string& name, bool taken) {
    // An empty name is refused before any duplicate check.
    if (name.empty()) throw ModelError(std::string(KindWord(kind)) + " names cannot be empty");
    if (taken) throw ModelError(std::string("the ") + KindWord(kind) + " \"" + name + "\" exists already");
}

template <typename Object>
void AddTo(std::vector<Object>& objects, ObjectKind kind, Object object) {
    CheckNewName(kind, object.name, Find(objects, object.name) != objects.end());
    objects.push_back(std::move(object));
}

// Loading checks names against a set, so that a collection of thousands of objects loads in
// linear time, not quadratic.
template <typename Object>
void AddLoaded(std::vector<Object>& objects, std::unordered_set<std::string>& names, ObjectKind kind, Object object) {
    // insert's second member is false when the name was already in the set, which marks it as
    // taken.
    CheckNewName(kind, object.name, !names.insert(object.name).second);
    objects.push_back(std::move(object));
}

template <typename Object>
void RenameIn(std::vector<Object>& objects, ObjectKind kind, const std::string& name, const std::string& newName) {
    Object& object = Existing(objects, kind, name);
    // Renaming to the same name is a no-op once the object is known to exist, so it is not refused
    // as a duplicate of itself.
    if (newName == name) return;
    CheckNewName(kind, newName, Find(objects, newName) != objects.end());
    object.name = newName;
}

template <typename Object>
void DeleteFrom(std::vector<Object>& objects, ObjectKind kind, const std::string& name) {
    // Called only to throw for an unknown name; the erase then looks the name up again.
    Existing(objects, kind, name);
    objects.erase(Find(objects, name));
}

template <typename Object>
std::vector<std::string> NamesOf(const std::vector<Object>& objects) {
    std::vector<std::string> names;
    for (const Object& object : objects) names.push_back(object.name);
    return names;
}

// A member that must be there and have the given type, with the collection's own words in the error.
const nlohmann::json& Member(const nlohmann::json& object, const char* name, nlohmann::json::value_t type) {
    const auto found = object.find(name);
    if (found == object.end() || found->type() != type) {
        throw ModelError(std::string("collection: \"") + name + "\" is missing or has the wrong type");
    }
    return *found;
}

bool OptionalFlag(const nlohmann::json& object, const char* name) {
    // An absent flag is false; a present one must be a JSON boolean, so "pressed": 1 is refused.
    if (!object.contains(name)) return false;
    return Member(object, name, nlohmann::json::value_t::boolean).get<bool>();
}

void CheckMembers(const nlohmann::json& object, std::initializer_list<const char*> allowed, const char* what) {
    if (!object.is_object()) throw ModelError(std::string("collection: ") + what + " must be an object");
    for (const auto& item : object.items()) {
        // Each member's key must match one allowed name, so a misspelt member is refused rather
        // than ignored.
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return item.key() == a; })) {
            throw ModelError("collection: unknown member \"" + item.key() + "\" in " + what);
        }
    }
}

}  // namespace

ObjectKind ParseObjectKind(const std::string& word) {
    for (const ObjectKind kind : {ObjectKind::Scene, ObjectKind::Hotkey, ObjectKind::Output}) {
        if (word == KindWord(kind)) return kind;
    }
    // The error lists the three accepted words.
    throw ModelError("unknown kind \"" + word + "\" (scene, hotkey or output)");
}

ObjectModel ObjectModel::FromJson(const nlohmann::json& collection) {
    using Type = nlohmann::json::value_t;
    CheckMembers(collection, {"scenes", "current_scene", "hotkeys", "outputs"}, "the collection");
    ObjectModel model;
    std::unordered_set<std::string> sceneNames, hotkeyNames, outputNames;
    for (const auto& name : Member(collection, "scenes", Type::array)) {
        if (!name.is_string()) throw ModelError("collection: scene names must be strings");
        AddLoaded(model.scenes, sceneNames, ObjectKind::Scene, Scene{name.get<std::string>()});
    }
    // An empty list of scenes is refused, since there would be no current scene.
    if (model.scenes.empty()) throw ModelError("collection: there must be at least one scene");
    model.currentScene = model.scenes.front().name;
    if (collection.contains("current_scene")) {
        // Goes through SwitchScene, so a current_scene naming no scene throws "no scene named".
        model.SwitchScene(Member(collection, "current_scene", Type::string).get<std::string>());
    }
    for (const auto& hotkey : Member(collection, "hotkeys", Type::array)) {
        CheckMembers(hotkey, {"name", "pressed"}, "a hotkey");
        AddLoaded(model.hotkeys, hotkeyNames, ObjectKind::Hotkey,
              Hotkey{Member(hotkey, "name", Type::string).get<std::string>(), OptionalFlag(hotkey, "pressed")});
    }
    for (const auto& output : Member(collection, "outputs", Type::array)) {
        CheckMembers(output, {"name", "enabled"}, "an output");
        AddLoaded(model.outputs, outputNames, ObjectKind::Output,
              Output{Member(output, "name", Type::string).get<std::string>(), OptionalFlag(output, "enabled")});
    }
    return model;
}

nlohmann::json ObjectModel::ToJson() const {
    nlohmann::json hotkeyList = nlohmann::json::array();
    for (const Hotkey& hotkey : hotkeys) hotkeyList.push_back({{"name", hotkey.name}, {"pressed", hotkey.pressed}});
    nlohmann::json outputList = nlohmann::json::array();
    for (const Output& output : outputs) outputList.push_back({{"name", output.name}, {"enabled", output.enabled}});
    return {{"scenes", Names(ObjectKind::Scene)},
            {"current_scene", currentScene},
            {"hotkeys", hotkeyList},
            {"outputs", outputList}};
}

std::string ObjectModel::Title() const {
    // Current scene "Main", outputs rec and vod enabled, stream disabled: "Main - Lumetra
    // [rec|vod]".
    std::string title = currentScene + " - Lumetra";
    std::string enabled;
    for (const Output& output : outputs) {
        if (!output.enabled) continue;
        if (!enabled.empty()) enabled += '|';
        enabled += output.name;
    }
    if (!enabled.empty()) title += " [" + enabled + "]";
    return title;
}

std::vector<std::string> ObjectModel::Names(ObjectKind kind) const {
    switch (kind) {
        case ObjectKind::Scene: return NamesOf(scenes);
        case ObjectKind::Hotkey: return NamesOf(hotkeys);
        case ObjectKind::Output: return NamesOf(outputs);
    }
    return {};
}

// Stores the list's own copy of the name after Existing has checked that it exists.
void ObjectModel::SwitchScene(const std::string& name) { currentScene = Existing(scenes, ObjectKind::Scene, name).name; }

void ObjectModel::SetHotkey(const std::string& name, bool pressed) {
    Existing(hotkeys, ObjectKind::Hotkey, name).pressed = pressed;
}

void ObjectModel::SetOutput(const std::string& name, bool enabled) {
    Existing(outputs, ObjectKind::Output, name).enabled = enabled;
}

void ObjectModel::Add(ObjectKind kind, const std::string& name) {
    switch (kind) {
        // New hotkeys and outputs start with pressed and enabled false.
        case ObjectKind::Scene: AddTo(scenes, kind, Scene{name}); break;
        case ObjectKind::Hotkey: AddTo(hotkeys, kind, Hotkey{name}); break;
        case ObjectKind::Output: AddTo(outputs, kind, Output{name}); break;
    }
}

void ObjectModel::Rename(ObjectKind kind, const std::string& name, const std::string& newName) {
    switch (kind) {
        case ObjectKind::Scene:
            RenameIn(scenes, kind, name, newName);
            // Reached only when RenameIn did not throw, so the current scene follows a successful
            // rename.
            if (currentScene == name) currentScene = newName;
            break;
        case ObjectKind::Hotkey: RenameIn(hotkeys, kind, name, newName); break;
        case ObjectKind::Output: RenameIn(outputs, kind, name, newName); break;
    }
}

void ObjectModel::Delete(ObjectKind kind, const std::string& name) {
    switch (kind) {
        case ObjectKind::Scene:
            // Existence is checked first, so an unknown name gives "no scene named" even when one
            // scene is left.
            Existing(scenes, kind, name);
            if (scenes.size() == 1) throw ModelError("the only scene cannot be deleted");
            DeleteFrom(scenes, kind, name);
            // After the erase, the first remaining scene takes over as current.
            if (currentScene == name) currentScene = scenes.front().name;
            break;
        case ObjectKind::Hotkey: DeleteFrom(hotkeys, kind, name); break;
        case ObjectKind::Output: DeleteFrom(outputs, kind, name); break;
    }
}
