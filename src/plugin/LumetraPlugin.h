#pragma once
// The plugin's behaviour: keys bound to Lumetra scenes, hotkeys and outputs, their titles,
// presses, live states and the property inspectors' object lists.

#include <atomic>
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
#include "plugin/AirClock.h"
#include "plugin/CallbackTimer.h"
#include "plugin/LatestObjectLists.h"
#include "plugin/PressRules.h"
#include "plugin/DeckWords.h"
#include "streamdeck/ESDBasePlugin.h"
#include "streamdeck/StreamDeckOutbound.h"
#include "thread/Timing.h"

class LumetraPlugin : public ESDBasePlugin {
public:
    // Reaches Lumetra through `bridge` and the Stream Deck application through `outbound`, both of
    // which must outlive it. `deckWords`: what keys and dials' strips say, in the application's
    // language. Starts the state sweep, the clock of the time on air and the desktop watch at once.
    LumetraPlugin(LumetraBridge& bridge, StreamDeckOutbound& outbound, DeckWords deckWords = {},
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

    // Reads Lumetra's window title and sends every visible key its state and title, and each
    // dial its strip, where what it shows has changed (every scene and output key its state every
    // `Timing::stateRefresh` all the same). One sweep at a time, whichever thread calls it.
    void SyncKeyStates();

    // Sends the key's inspector Lumetra's objects of the key's kind once the bridge has them, or
    // at once word that Lumetra is not running; with autoSelect, rebinds a key whose object is
    // not listed to the first one. Never waits for Lumetra.
    void RequestObjectList(const std::string& action, const std::string& context, bool autoSelect);
    void ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                           const nlohmann::json& result);

private:
    // What a press is decided on: what Lumetra's title last said, and the key's binding.
    struct PressSnapshot {
        AppWindowInfo state;
        bool running;
        std::string name;  // empty while Lumetra is not running
    };

    ActionRegistry* RegistryFor(ActionKind kind);
    bool IsVisible(ActionKind kind, const std::string& context);
    // A dial is marked as one when it becomes visible; going invisible forgets both.
    void SetVisible(ActionKind kind, const std::string& context, bool visible, bool dial = false);
    // False for a key or dial that has disappeared (and not appeared again): it takes no binding.
    bool AcceptsBinding(ActionKind kind, const std::string& context);
    // StoreObjectName's work, with the registry's mutex held by the caller. A dial gets no title:
    // its strip is sent by RedrawStrip once the lock is released.
    void StoreLocked(ActionRegistry& registry, ActionKind kind, const std::string& context, const std::string& name,
                     bool updateTitle, const nlohmann::json* settings);
    // Keeps a visible key's or dial's whole settings and what they ask; true when that changed.
    bool KeepSettings(ActionKind kind, const std::string& context, const nlohmann::json& settings);
    // The settings the plugin stores for a key it binds to `name`: the key's own, with the name.
    nlohmann::json SettingsWithNameLocked(ActionRegistry& registry, const std::string& context,
                                          const std::string& name);
    // Sends a dial's strip when it shows something else than it was last sent; nothing for a key.
    void RedrawStrip(ActionKind kind, const std::string& context);
    // Shows a key or dial what its registry holds now, whichever it is.
    void ShowLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                    ActionRegistry::Clock::time_point now);
    void ShowStripLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                         ActionRegistry::Clock::time_point now);
    // Sends a visible key its title, and a scene or output key its state, where they differ from
    // what it was last sent; `resendState`: the state all the same.
    void ShowKeyLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                       ActionRegistry::Clock::time_point now, bool resendState = false);
    // What the key or dial shows beside its object's state; `lit`: its object on air or enabled.
    KeyLook LookLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                       const std::string& name, bool lit, ActionRegistry::Clock::time_point now);
    // Shows the keys and dials that count time on air, and those whose request for a second
    // press ran out; says when that is next due.
    std::optional<ActionRegistry::Clock::time_point> TickAirClock();
    // Notes the outputs Lumetra shows enabled now; true when one turned on or off.
    bool FollowOnAirLocked(const AppWindowInfo& info, ActionRegistry::Clock::time_point now);
    // Starts or ends a key's or dial's request for a second press, and shows it.
    void SetAsking(const std::string& context, bool asking);
    // The state a press decided on for a key, shown at once and remembered as sent.
    void ShowPressedState(ActionKind kind, const std::string& context, int state);
    OutputPress OutputPressFor(const std::string& context, const PressSnapshot& snapshot);
    // Moves a dial's binding `ticks` places through `list` and shows it.
    void TurnDial(ActionKind kind, const std::string& context, const std::vector<std::string>& list, int ticks);
    // Asks Lumetra for its lists, only to remember them.
    void RefreshObjectLists(bool background = false);
    // Keeps an answer's lists (no answer, null, has none); a changed list makes the sweep read the
    // title again at once.
    void RememberObjectLists(const nlohmann::json& answer);
    bool AnyVisible();
    // Lumetra's state with its title read against the names Lumetra listed last, when it has.
    AppWindowInfo ReadWithListedNames(AppWindowInfo info);
    PressSnapshot SnapshotFor(ActionKind kind, const std::string& context);
    // Carries out what the press rules decided on `snapshot`: the hand-over goes to the window
    // they saw.
    void CarryOut(ActionKind kind, const std::string& context, const PressSnapshot& snapshot,
                  const PressReaction& reaction);
    void PushDial(ActionKind kind, const std::string& context);
    void ReleaseDial(ActionKind kind, const std::string& context);
    // Binds a visible key whose object is not in `list` to the list's first name.
    void AutoSelectObjectName(ActionKind kind, const std::string& context, const std::vector<std::string>& list);
    // A press whose script Lumetra did not take, or whose object Lumetra no longer lists, alerts;
    // with `tick`, one Lumetra took for an object it has shows a check mark.
    void ReportPress(ActionKind kind, const std::string& context, const std::string& name, Delivery delivery,
                     bool tick);
    void StopInspectorTimer(const std::string& context);
    // Hotkeys pressed through a key or dial and not released yet: one that goes, or the link's
    // end, must not leave a push-to-talk open in Lumetra.
    void NoteHotkey(const std::string& context, const PressSnapshot& snapshot, bool pressed);
    // Hands the release of the context's held hotkey over, if it holds one; `bound` zero: the
    // usual press bound.
    void ReleaseHeldHotkey(const std::string& context, std::chrono::milliseconds bound);

    LumetraBridge& bridge;
    StreamDeckOutbound& outbound;
    const DeckWords deckWords;
    const Timing timing;
    std::unique_ptr<CallbackTimer> periodicTimer;
    AirClock airClock;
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
    std::chrono::steady_clock::time_point statesResentAt{};   // guarded by sweepMutex
    std::string sweptTitle;                                   // guarded by sweepMutex
    std::uint64_t sweptLists = ~std::uint64_t{0};             // guarded by sweepMutex
    std::atomic<bool> pressedSinceSweep{false};  // a press showed a state Lumetra's title may not bear out
    RepeatingFailure syncFailure{"key state sync"};
    std::mutex heldMutex;
    std::map<std::string, std::string> heldHotkeys;  // guarded by heldMutex: context to name
};
