#pragma once
// Top-level windows owned by another process, for what Windows tells only other processes about
// (the desktop watcher skips its own process's windows). The process is this test program again,
// started with --window-owner, and told what to do line by line on its standard input.

#ifndef NOMINMAX
#define NOMINMAX  // GoogleTest may have asked for it already
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/Desktop.h"

class WindowOwner {
public:
    WindowOwner();
    ~WindowOwner();  // the process ends, and its windows with it
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    // A window of Lumetra's class, shown or hidden.
    platform::WindowHandle Create(const std::string& utf8Title, bool visible = true);
    // Shows the window and raises the event that says so, as Windows does by itself.
    void Show(platform::WindowHandle window);
    // Sets the title and raises the name-change event, as Windows does by itself.
    void SetTitle(platform::WindowHandle window, const std::string& utf8Title);
    // Raises the destruction event, as Windows does by itself, and destroys the window.
    void Destroy(platform::WindowHandle window);
    // Ends the process at once, as a crash would: its windows go without a word.
    void Kill();

private:
    std::string Ask(const std::string& line);

    HANDLE toChild = nullptr;
    HANDLE fromChild = nullptr;
    PROCESS_INFORMATION process{};
};

// The other side: runs the commands until its standard input ends.
int RunWindowOwner();
