#pragma once
// Windows that stand in for other applications' on the test's X display, made on a connection
// of their own; closing it (the destructor) destroys them all.

#include <cstdint>
#include <string>

#include "platform/X11Connection.h"

class X11TestWindows {
public:
    X11TestWindows();  // throws std::runtime_error without a display
    X11TestWindows(const X11TestWindows&) = delete;
    X11TestWindows& operator=(const X11TestWindows&) = delete;

    // A window at the top of its parent's stack (the root when `parent` is 0), mapped or not.
    std::uintptr_t Create(bool mapped = true, std::uintptr_t parent = 0);

    // WM_CLASS exactly as given: normally "instance" "\0" "class" "\0".
    void SetWmClass(std::uintptr_t window, const std::string& value);
    void SetNetWmName(std::uintptr_t window, const std::string& utf8);
    void SetWmName(std::uintptr_t window, const std::string& latin1);
    // Any other property, as 8-bit values of type STRING.
    void SetStringProperty(std::uintptr_t window, const char* name, const std::string& bytes);
    // What a window manager puts on the application windows it manages.
    void SetWmState(std::uintptr_t window);
    void Map(std::uintptr_t window);
    void Raise(std::uintptr_t window);
    // Moves a window (anybody's) into `parent`, as a reparenting window manager does with a frame.
    void Reparent(std::uintptr_t window, std::uintptr_t parent);
    void Destroy(std::uintptr_t window);

    // Returns once the server has carried out every request made so far, so that other
    // connections see their effect.
    void Sync();

private:
    x11::Display display;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
};
