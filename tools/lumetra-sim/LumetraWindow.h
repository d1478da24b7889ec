#pragma once
// One top-level X11 window of class "KorvaneWindow" that takes copy-data records.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LumetraWindow {
public:
    // Opens its own connection to $DISPLAY and maps the window. Throws std::runtime_error when no
    // display can be opened.
    explicit LumetraWindow(const std::string& utf8Title);
    ~LumetraWindow();
    LumetraWindow(const LumetraWindow&) = delete;
    LumetraWindow& operator=(const LumetraWindow&) = delete;

    // Sets _NET_WM_NAME (UTF8_STRING) and WM_NAME.
    void SetTitle(const std::string& utf8Title);

    // poll() it for readability, then call ProcessEvents. Any call that flushes (SetTitle, the
    // acknowledgements inside ProcessEvents) may read events into the connection's queue, where
    // poll cannot see them: call ProcessEvents last before blocking in poll.
    int FileDescriptor() const;

    // Handles every pending X event; for each record received calls onCopyData(dwData, bytes) and,
    // after it returns, acknowledges the record to its sender with the answer it returned (like a
    // window procedure returning TRUE or FALSE). Throws std::runtime_error once the display
    // connection is lost.
    using CopyDataHandler = std::function<bool(std::uintptr_t dwData, const std::string& bytes)>;
    void ProcessEvents(const CopyDataHandler& onCopyData);

    // The window's X id, as the desktop seam names it.
    std::uintptr_t Handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
