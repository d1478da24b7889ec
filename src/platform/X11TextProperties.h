#pragma once
// Turning the raw bytes of the WM_CLASS and title properties into the text the bridge compares.

#include <string>

namespace x11 {

// The class part of a WM_CLASS value ("instance\0class\0"); empty when there is none.
std::string ClassFromWmClass(const std::string& value);

// ICCCM's STRING type is ISO 8859-1; the bridge reads titles as UTF-8.
std::string Latin1ToUtf8(const std::string& text);

}  // namespace x11
