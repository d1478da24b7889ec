#pragma once
// A private Xvfb that a test can start and kill at will, to take the display away from the
// code under test.

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
    XvfbServer();  // starts on a free display; throws std::runtime_error when it does not come up
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return display; }  // e.g. ":3"
    // Ends the server at once, as a crash would. Its display number stays taken until this object
    // is destroyed: tests run side by side, and an X server another test starts must not answer
    // on the display this one just lost.
    void Kill();

private:
    void HoldDisplayNumber();
    void ReleaseDisplayNumber();
    std::string LockFile() const;

    pid_t pid = -1;
    std::string display;
    bool holdsDisplayNumber = false;
};
