#pragma once
// The plugin's behaviour: keys bound to Lumetra scenes, hotkeys and outputs, their titles,
// presses, live states and the property inspectors' object lists. Everything here runs on the
// event loop, which owns all of the plugin's state: other threads (the bridge's worker, the reader
// of Lumetra's state) hand it values as posted tasks.

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/Delivery.h"
#include "bridge/LumetraBridge.h"
#include "bridge/LumetraState.h"
#include "plugin/ActionKind.h"
#include "plugin/ActionRegistry.h"
#include "plugin/DeckWords.h"
#include "plugin/PressRules.h"
#include "streamdeck/ESDBasePlugin.h"
#include "streamdeck/EventLoop.h"
#include "streamdeck/StreamDeckOutbound.h"
#include "thread/Timing.h"

class LumetraPlugin : public ESDBasePlugin {
public:
    // Reaches Lumetra through `bridge` and the Stream Deck application through `outbound`, and
    // runs on `loop`; all three must outlive it. `deckWords`: what keys and dials' strips say, in
    // the application's language. Reads Lumetra's state once, then starts the bridge's reader and
    // the loop's timers. Made and used on the loop's thread (before the loop runs, too).
    LumetraPlugin(LumetraBridge& bridge, StreamDeckOutbound& outbound, EventLoop& loop, DeckWords deckWords = {},
                  const Timing& timing = {});
    ~LumetraPlugin() override;  // stops

    // Once the loop runs no more: lets go of held hotkeys (their releases get
    // Timing::endRelease to reach Lumetra) and stops the bridge, whose threads post to the loop.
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
    std::string LookupObjectName(ActionKind kind, const std::string& context) const;

    // Binds the key to `name` ("" unbinds it) and shows it; `settings`, when given, are stored as
    // the key's.
    void StoreObjectName(ActionKind kind, const std::string& context, const std::string& name, bool updateTitle,
                         const nlohmann::json* settings);

    // Sends the key's inspector Lumetra's objects of the key's kind once the bridge has them, or
    // at once word that Lumetra is not running; with autoSelect, rebinds a key whose object is
    // not listed to the first one. Never waits for Lumetra.
    void RequestObjectList(const std::string& action, const std::string& context, bool autoSelect);
    // What the key's inspector is sent of Lumetra's answer (and its key rebound to, with
    // autoSelect) once the bridge has it.
    void ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                           Delivery delivery, const nlohmann::json& answer);

private:
    // An open inspector: how many appearances are unmatched, and its refreshes.
    struct Inspector {
        int openCount = 0;
        std::unique_ptr<LoopTimer> refresh;
    };

    // Work of another thread, done on the loop: what `task` does there.
    void OnLoop(std::function<void()> task);

    ActionRegistry* RegistryFor(ActionKind kind);
    const ActionRegistry* RegistryFor(ActionKind kind) const;
    bool IsVisible(ActionKind kind, const std::string& context) const;
    // A dial is marked as one when it becomes visible; going invisible forgets both.
    void SetVisible(ActionKind kind, const std::string& context, bool visible, bool dial = false);
    // False for a key or dial that has disappeared (and not appeared again): it takes no binding.
    bool AcceptsBinding(ActionKind kind, const std::string& context);
    // Keeps a visible key's or dial's whole settings and what they ask; true when that changed.
    bool KeepSettings(ActionKind kind, const std::string& context, const nlohmann::json& settings);
    // The name `lm_object_name` of settings, or "" when it is missing or not text.
    static std::string NameIn(const nlohmann::json& settings);
    // The settings the plugin stores for a key it binds to `name`: the key's own, with the name.
    nlohmann::json SettingsWithName(ActionRegistry& registry, const std::string& context, const std::string& name);

    // Lumetra's state as the reader made it: every key and dial is shown what changed for it.
    void OnLumetraState(LumetraState state);
    // The sweep: asks the reader for a look, at the pace the state asks for.
    void Sweep();
    void ScheduleSweep();
    // Every scene and output key is sent its state all the same, now and then.
    void RefreshStates();
    // Shows every visible key and dial what it shows now; `resendStates`: the states all the same.
    void ShowAll(bool resendStates = false);
    // Shows a key or dial what it shows now, whichever it is.
    void Show(ActionKind kind, const std::string& context);
    // Sends a visible key its title, and a scene or output key its state, where they differ from
    // what it was last sent; `resendState`: the state all the same.
    void ShowKey(ActionKind kind, const std::string& context, bool resendState = false);
    // Sends a dial's strip when it shows something else than it was last sent; nothing for a key.
    void ShowStrip(ActionKind kind, const std::string& context);
    // What the key or dial shows beside its object's state; `lit`: its object on air or enabled.
    KeyLook LookOf(ActionKind kind, const std::string& context, const std::string& name, bool lit) const;
    // Notes the outputs Lumetra shows enabled now; true when one turned on or off. A request for a
    // second press whose output went off by itself asks no more.
    bool FollowOnAir();
    // The time on air and the requests for a second press turn over when due.
    void TickAirClock();
    void ScheduleAirClock();

    // Presses.
    // What a press of the key or dial acts on: its bound name, the scene seen before (previous
    // scene), or the next scene of its list (scene cycle; a dial: the scene it was turned to);
    // "" while Lumetra is not running.
    std::string TargetOf(ActionKind kind, const std::string& context) const;
    KeyOptions OptionsOf(ActionKind kind, const std::string& context) const;
    // The name part of a key's title: its bound name, or what it would switch to.
    std::string NameTitleOf(ActionKind kind, const std::string& context, const KeyFace& face) const;
    // Says "Show only" on a key or dial that only shows, for a moment.
    void ShowOnlyNotice(const std::string& context);
    // Starts (for the output `name`) or ends a key's or dial's request for a second press, and
    // shows it.
    void SetAsking(const std::string& context, const std::string& name, bool asking);
    // The state a press decided on for a key, shown at once and remembered as sent; the title is
    // read again within Timing::pressCheck to set the key right if Lumetra never acts on it.
    void ShowPressedState(ActionKind kind, const std::string& context, int state);
    OutputPress OutputPressFor(const std::string& context, const std::string& name) const;
    // Carries out what the press rules decided: the hand-over goes to the window they saw.
    void CarryOut(ActionKind kind, const std::string& context, const std::string& name,
                  const PressReaction& reaction);
    void PushDial(ActionKind kind, const std::string& context);
    void ReleaseDial(ActionKind kind, const std::string& context);
    // A press whose script Lumetra did not take, or whose object Lumetra no longer lists, alerts;
    // with `tick`, one Lumetra took for an object it has shows a check mark.
    void ReportPress(ActionKind kind, const std::string& context, const std::string& name, Delivery delivery,
                     bool tick);
    // Hotkeys pressed through a key or dial and not released yet: one that goes, or the link's
    // end, must not leave a push-to-talk open in Lumetra.
    void NoteHotkey(const std::string& context, const std::string& name, bool pressed);
    // Hands the release of the context's held hotkey over, if it holds one; `bound` zero: the
    // usual press bound.
    void ReleaseHeldHotkey(const std::string& context, std::chrono::milliseconds bound);

    // Dials and lists.
    // Moves a dial's binding `ticks` places through `list` and shows it.
    void TurnDial(ActionKind kind, const std::string& context, const std::vector<std::string>& list, int ticks);
    // Whether the kind's inspector picks from one of Lumetra's lists.
    static bool HasInspectorList(ActionKind kind) { return kind != ActionKind::PreviousScene; }
    // The kind's latest list from Lumetra, if one has come.
    const std::vector<std::string>* ListOf(ActionKind kind) const;
    // True only when a list is known for the kind and `name` is not in it.
    bool IsMissing(ActionKind kind, const std::string& name) const;
    // Asks Lumetra for its lists, only to keep Lumetra's state's lists fresh.
    void RefreshObjectLists(bool background = false);
    void RefreshListsWhileShown();
    // Binds a visible key whose object is not in `list` to the list's first name.
    void AutoSelectObjectName(ActionKind kind, const std::string& context, const std::vector<std::string>& list);
    void StopInspector(const std::string& context);
    bool AnyVisible() const;

    LumetraBridge& bridge;
    StreamDeckOutbound& outbound;
    EventLoop& loop;
    const DeckWords deckWords;
    const Timing timing;

    ActionRegistry sceneRegistry;
    ActionRegistry hotkeyRegistry;
    ActionRegistry outputRegistry;
    ActionRegistry previousSceneRegistry;
    ActionRegistry sceneCycleRegistry;
    // The scene on air before the current one, as the title said; "" while none has been seen
    // since Lumetra's window was found.
    std::string previousScene;
    std::map<std::string, Inspector> inspectors;  // by context
    std::map<std::string, std::string> heldHotkeys;  // context to name
    // Outputs: since when each enabled output has been seen enabled, by name.
    std::map<std::string, EventLoop::Clock::time_point> onAirSince;

    LumetraState lumetra;  // as the reader made it last
    std::uint64_t shownVersion = 0;  // what every key and dial was last shown
    // A press showed a state that Lumetra's title may not bear out: the next state is shown to
    // every key even when it brings nothing new.
    bool pressShown = false;
    // When an answer last gave lists (Lumetra's state counts them).
    EventLoop::Clock::time_point listsCameAt{};
    bool stopped = false;

    std::unique_ptr<LoopTimer> sweepTimer;
    std::unique_ptr<LoopTimer> pressCheckTimer;
    std::optional<EventLoop::Clock::time_point> pressCheckAt;
    std::unique_ptr<LoopTimer> refreshTimer;
    std::unique_ptr<LoopTimer> listTimer;
    std::unique_ptr<LoopTimer> airTimer;
};
