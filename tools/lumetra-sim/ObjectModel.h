#pragma once
// What the stand-in holds: its scenes (one of them current), hotkeys and outputs, and the
// window title derived from them.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

enum class ObjectKind { Scene, Hotkey, Output };

// "scene", "hotkey" or "output"; throws ModelError for anything else.
ObjectKind ParseObjectKind(const std::string& word);

// A request the model refuses (unknown or duplicate name, malformed collection); the message
// names the object.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Scene {
    std::string name;
};

struct Hotkey {
    std::string name;
    bool pressed = false;
};

struct Output {
    std::string name;
    bool enabled = false;
};

class ObjectModel {
public:
    // {"scenes":[names],"current_scene":name,"hotkeys":[{"name","pressed"}],"outputs":[{"name","enabled"}]};
    // "current_scene", "pressed" and "enabled" may be left out (first scene, false, false).
    static ObjectModel FromJson(const nlohmann::json& collection);
    nlohmann::json ToJson() const;

    // "<current scene> - Lumetra", then " [" enabled outputs joined by "|" "]" when any is enabled.
    std::string Title() const;

    const std::vector<Scene>& Scenes() const { return scenes; }
    const std::string& CurrentScene() const { return currentScene; }
    const std::vector<Hotkey>& Hotkeys() const { return hotkeys; }
    const std::vector<Output>& Outputs() const { return outputs; }
    std::vector<std::string> Names(ObjectKind kind) const;

    void SwitchScene(const std::string& name);
    void SetHotkey(const std::string& name, bool pressed);
    void SetOutput(const std::string& name, bool enabled);

    // Names are non-empty and unique within their kind; new objects go last, a renamed object
    // keeps its place and state. Deleting the current scene makes the first remaining one
    // current; the only scene cannot be deleted.
    void Add(ObjectKind kind, const std::string& name);
    void Rename(ObjectKind kind, const std::string& name, const std::string& newName);
    void Delete(ObjectKind kind, const std::string& name);

private:
    std::vector<Scene> scenes;
    std::string currentScene;
    std::vector<Hotkey> hotkeys;
    std::vector<Output> outputs;
};
