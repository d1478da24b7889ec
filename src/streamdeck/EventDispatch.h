#pragma once
// Turns one inbound text message into at most one call on the plugin.

#include <string>

#include "streamdeck/ESDBasePlugin.h"

// Parses `text` as one JSON value and calls the operation its "event" names. Throws what the
// parser or the operation throws, and std::invalid_argument for text nested deeper than
// kMaxJsonNesting; calls nothing for unknown events or non-object JSON.
void DispatchEvent(ESDBasePlugin& plugin, const std::string& text);
