/*
 * An abstract interface of pure virtual operations, one per inbound Stream Deck event, which the
 * action logic implements and the link calls. DispatchEvent reads each text message and calls at
 * most one of these operations. ESDConnectionManager::Run holds the implementation by reference
 * and makes every call from its event loop's thread. Arguments come from tolerant readers: a
 * missing or non-string field arrives as an empty string, and a missing or non-object payload
 * arrives as a null JSON value.
 */
#pragma once
// The seam between the Stream Deck link and the action logic: one operation per inbound event.

#include <nlohmann/json.hpp>
#include <string>

class ESDBasePlugin {
public:
    // Virtual, so an implementation can be destroyed through a pointer to this base.
    virtual ~ESDBasePlugin() {}

    // Each key, appearance and settings operation receives the same four values the dispatcher
    // read once. If one of these operations throws, the connection logs the event's name and keeps
    // running.
    virtual void KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                         const std::string& deviceID) = 0;
    virtual void KeyUp(const std::string& action, const std::string& context, const nlohmann::json& payload,
                       const std::string& deviceID) = 0;
    virtual void WillAppear(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string& deviceID) = 0;
    virtual void WillDisappear(const std::string& action, const std::string& context,
                               const nlohmann::json& payload, const std::string& deviceID) = 0;
    // deviceInfo is taken from the message's top-level member of that name, not from its payload.
    // deviceID is the message's "device" member.
    virtual void DeviceDidConnect(const std::string& deviceID, const nlohmann::json& deviceInfo) = 0;
    virtual void DeviceDidDisconnect(const std::string& deviceID) = 0;
    // The two inspector operations receive no payload, because the dispatcher drops it.
    virtual void PropertyInspectorDidAppear(const std::string& action, const std::string& context,
                                            const std::string& deviceID) = 0;
    virtual void PropertyInspectorDidDisappear(const std::string& action, const std::string& context,
                                               const std::string& deviceID) = 0;
    virtual void DidReceiveSettings(const std::string& action, const std::string& context,
                                    const nlohmann::json& payload, const std::string& deviceID) = 0;
    // payload is the object the property inspector sent, or null when the message carried none.
    virtual void SendToPlugin(const std::string& action, const std::string& context, const nlohmann::json& payload,
                              const std::string& deviceID) = 0;

    // Dials of the Stream Deck +: turned (payload "ticks", negative to the left), pushed and
    // released, or their touch strip segment tapped.
    virtual void DialRotate(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string& deviceID) = 0;
    virtual void DialDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                          const std::string& deviceID) = 0;
    virtual void DialUp(const std::string& action, const std::string& context, const nlohmann::json& payload,
                        const std::string& deviceID) = 0;
    virtual void TouchTap(const std::string& action, const std::string& context, const nlohmann::json& payload,
                          const std::string& deviceID) = 0;
};
