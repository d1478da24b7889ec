#pragma once
// The log's words for an inbound message whose handling threw.

#include <string>

// `event "keyDown" failed: <what>`, or `inbound message failed: <what>` when `text` names no
// event (not JSON, not an object, no string "event"). Never throws; names longer than 64 bytes
// are cut.
std::string DescribeFailedEvent(const std::string& text, const std::string& what) noexcept;
