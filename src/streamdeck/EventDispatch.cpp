/*
 * Reads the common fields of a message once, then picks the operation by exact, case-sensitive
 * comparison of the "event" string. A name matching no branch does nothing.
 */
#include "streamdeck/EventDispatch.h"

#include "streamdeck/JsonFields.h"
#include "text/BoundedJson.h"

void DispatchEvent(ESDBasePlugin& plugin, const std::string& text) {
    // Malformed or overly nested text throws out of DispatchEvent, and OnMessage catches and logs
    // it.
    const nlohmann::json message = ParseBoundedJson(text);

    // Read before the event is known, so every branch sees the same values. A non-object message
    // yields empty strings here, so event is empty and no branch runs.
    const std::string event = GetStringField(message, "event", "");
    const std::string context = GetStringField(message, "context", "");
    const std::string action = GetStringField(message, "action", "");
    const std::string deviceID = GetStringField(message, "device", "");
    // Stays null unless "payload" is an object, since GetObjectField only writes on success.
    nlohmann::json payload;
    GetObjectField(message, "payload", payload);

    if (event == "keyDown") {
        plugin.KeyDown(action, context, payload, deviceID);
    } else if (event == "keyUp") {
        plugin.KeyUp(action, context, payload, deviceID);
    } else if (event == "willAppear") {
        plugin.WillAppear(action, context, payload, deviceID);
    } else if (event == "willDisappear") {
        plugin.WillDisappear(action, context, payload, deviceID);
    } else if (event == "deviceDidConnect") {
        // This event carries its details beside the device id rather than inside the payload.
        nlohmann::json deviceInfo;
        GetObjectField(message, "deviceInfo", deviceInfo);
        plugin.DeviceDidConnect(deviceID, deviceInfo);
    } else if (event == "deviceDidDisconnect") {
        plugin.DeviceDidDisconnect(deviceID);
    } else if (event == "sendToPlugin") {
        plugin.SendToPlugin(action, context, payload, deviceID);
    } else if (event == "propertyInspectorDidAppear") {
        // Called without the payload, even when the message has one.
        plugin.PropertyInspectorDidAppear(action, context, deviceID);
    } else if (event == "propertyInspectorDidDisappear") {
        plugin.PropertyInspectorDidDisappear(action, context, deviceID);
    } else if (event == "didReceiveSettings") {
        plugin.DidReceiveSettings(action, context, payload, deviceID);
    } else if (event == "dialRotate") {
        plugin.DialRotate(action, context, payload, deviceID);
    } else if (event == "dialDown") {
        plugin.DialDown(action, context, payload, deviceID);
    } else if (event == "dialUp") {
        plugin.DialUp(action, context, payload, deviceID);
    } else if (event == "touchTap") {
        plugin.TouchTap(action, context, payload, deviceID);
    }
}
