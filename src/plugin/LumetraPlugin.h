#pragma once
// The plugin's behaviour: keys bound to Lumetra scenes, hotkeys and outputs, their titles,
// presses, live states and the property inspectors' object lists.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/AppWindow.h"
#include "bridge/LumetraBridge.h"
#include "bridge/ScriptDelivery.h"
#include "log/RepeatingFailure.h"
#include "plugin/ActionKind.h"
#include "plugin/ActionRegistry.h"
#include "plugin/CallbackTimer.h"
#include "plugin/LatestObjectLists.h"
#include "plugin/PressRules.h"
#include "plugin/StripWords.h"
#include "streamdeck/ESDBasePlugin.h"
#include "streamdeck/StreamDeckOutbound.h"
#include "thread/Timing.h"

class LumetraPlugin : public ESDBasePlugin {
public:
    // Reaches Lumetra through `bridge` and the Stream Deck application through `outbound`, both of
    // which must outlive it. `stripWords`: what dials' strips say, in the application's language.
    // Starts the state sweep and the desktop watch at once.
    LumetraPlugin(LumetraBridge& bridge, StreamDeckOutbound& outbound, StripWords stripWords = {},
                  const Timing& timing = {});
    ~LumetraPlugin() override;  // stops

    // Ends the sweep, the inspectors' refreshes and the bridge's work, which calls back into the
    // plugin: nothing runs in the plugin afterwards but the event operations of its caller.
    void Stop();

    void KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                 const std::string& deviceID) override;
    void KeyUp(const std::string& action, const std::string& context, const nlohmann::json& payload,
               const std::string& deviceID) override;
    void WillAppear(const std::string& action, const std::string& context, const nlohmann::json& payload,
                    const std::string& deviceID) override;
    void WillDisappear(const std::string& action, const std::string& context, const nlohmann::json& payload,
                       const std::string& deviceID) override;
    void DeviceDidConnect(const std::string& deviceID, const nlohmann::json& deviceInfo) override;
    void DeviceDidDisconnect(const std::string& deviceID) override;
    void PropertyInspectorDidAppear(const std::string& action, const std::string& context,
                                    const std::string& deviceID) override;
    void PropertyInspectorDidDisappear(const std::string& action, const std::string& context,
                                       const std::string& deviceID) override;
    void DidReceiveSettings(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string& deviceID) override;
    void SendToPlugin(const std::string& action, const std::string& context, const nlohmann::json& payload,
                      const std::string& deviceID) override;
    void DialRotate(const std::string& action, const std::string& context, const nlohmann::json& payload,
                    const std::string& deviceID) override;
    void DialDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                  const std::string& deviceID) override;
    void DialUp(const std::string& action, const std::string& context, const nlohmann::json& payload,
                const std::string& deviceID) override;
    void TouchTap(const std::string& action, const std::string& context, const nlohmann::json& payload,
                  const std::string& deviceID) override;

    // The object name bound to the key, or "".
    std::string LookupObjectName(ActionKind kind, const std::string& context);

    // Binds the key to `name` ("" unbinds it), then, when linked, sends its title and settings.
    void StoreObjectName(ActionKind kind, const std::string& context, const std::string& name, bool updateTitle,
                         const nlohmann::json* settings);

    // Reads Lumetra's window title, sets every visible scene and output key from it and sends each
    // dial's strip when what it shows has changed. One sweep at a time, whichever thread calls it.
    void SyncKeyStates();

    // Sends the key's inspector Lumetra's objects of the key's kind once the bridge has them, or
    // at once word that Lumetra is not running; with autoSelect, rebinds a key whose object is
    // not listed to the first one. Never waits for Lumetra.
    void RequestObjectList(const std::string& action, const std::string& context, bool autoSelect);
    void ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                           const nlohmann::json& result);

private:
    ActionRegistry* RegistryFor(ActionKind kind);
    bool IsVisible(ActionKind kind, const std::string& context);
    // A dial is marked as one when it becomes visible; going invisible forgets both.
    void SetVisible(ActionKind kind, const std::string& context, bool visible, bool dial = false);
    // False for a key or dial that has disappeared (and not appeared again): it takes no binding.
    bool AcceptsBinding(ActionKind kind, const std::string& context);
    // StoreObjectName's work, with the registry's mutex held by the caller. A dial gets no title:
    // its strip is sent by RedrawStrip once the lock is released.
    void StoreLocked(ActionRegistry& registry, const std::string& context, const std::string& name,
                     bool updateTitle, const nlohmann::json* settings);
    // Sends a dial's strip when it shows something else than it was last sent; nothing for a key.
    void RedrawStrip(ActionKind kind, const std::string& context);
    void ShowStripLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                         const AppWindowInfo& info);
    // Moves a dial's binding `ticks` places through `list` and shows it.
    void TurnDial(ActionKind kind, const std::string& context, const std::vector<std::string>& list, int ticks);
    // Asks Lumetra for its lists, only to remember them.
    void RefreshObjectLists(bool background = false);
    bool AnyVisible();
    // Lumetra's state with its title read against the names Lumetra listed last, when it has.
    AppWindowInfo ReadWithListedNames(AppWindowInfo info);
    // What a press is decided on: what Lumetra's title last said, and the key's binding.
    struct PressSnapshot {
        AppWindowInfo state;
        bool running;
        std::string name;  // empty while Lumetra is not running
    };
    PressSnapshot SnapshotFor(ActionKind kind, const std::string& context);
    // Carries out what the press rules decided on `snapshot`: the hand-over goes to the window
    // they saw.
    void CarryOut(ActionKind kind, const std::string& context, const PressSnapshot& snapshot,
                  const PressReaction& reaction);
    void PushDial(ActionKind kind, const std::string& context);
    void ReleaseDial(ActionKind kind, const std::string& context);
    // Binds a visible key whose object is not in `list` to the list's first name.
    void AutoSelectObjectName(ActionKind kind, const std::string& context, const std::vector<std::string>& list);
    // A press whose script Lumetra did not take, or whose object Lumetra no longer lists, alerts.
    void ReportPress(ActionKind kind, const std::string& context, const std::string& name, Delivery delivery);
    void StopInspectorTimer(const std::string& context);
    // Hotkeys pressed through a key or dial and not released yet: one that goes, or the link's
    // end, must not leave a push-to-talk open in Lumetra.
    void NoteHotkey(const std::string& context, const PressSnapshot& snapshot, bool pressed);
    // Hands the release of the context's held hotkey over, if it holds one; `bound` zero: the
    // usual press bound.
    void ReleaseHeldHotkey(const std::string& context, std::chrono::milliseconds bound);

    LumetraBridge& bridge;
    StreamDeckOutbound& outbound;
    const StripWords stripWords;
    const Timing timing;
    std::unique_ptr<CallbackTimer> periodicTimer;
    ActionRegistry sceneRegistry;
    ActionRegistry hotkeyRegistry;
    ActionRegistry outputRegistry;
    // Touched by the main thread only.
    std::map<std::string, std::unique_ptr<CallbackTimer>> inspectorTimers;
    LatestObjectLists latestObjectLists;
    // Held for a whole sweep; taken before any registry's mutex, never after.
    std::mutex sweepMutex;
    bool lumetraFound = false;  // guarded by sweepMutex: what the log was last told
    platform::WindowHandle sweptWindow = 0;                   // guarded by sweepMutex
    std::chrono::steady_clock::time_point listsAskedAt{};     // guarded by sweepMutex
    RepeatingFailure syncFailure{"key state sync"};
    std::mutex heldMutex;
    std::map<std::string, std::string> heldHotkeys;  // guarded by heldMutex: context to name
};
