// The desktop seam on an X server: top-level windows, their class and title. Copy-data
// hand-overs live in CopyDataX11.cpp, the watcher in DesktopWatcherX11.cpp.

#include <mutex>
#include <utility>
#include <vector>

#include "platform/X11Backend.h"
#include "platform/X11ScanConnection.h"
#include "platform/X11TextProperties.h"
#include "platform/X11WindowTree.h"

namespace platform {

namespace {

// Enough for any real class or title; a longer one is cut.
constexpr std::uint32_t kMaxTextBytes = 64 * 1024;

// Reads the window's title, and its class when `className` is given, in one round trip.
std::string ReadTitle(const x11::ScanConnection& scan, xcb_window_t window, std::string* className) {
    std::unique_lock<std::mutex> exchange(scan.exchange);
    xcb_get_property_cookie_t wmClass{};
    if (className) wmClass = x11::RequestProperty(scan.get(), window, XCB_ATOM_WM_CLASS, kMaxTextBytes);
    const xcb_get_property_cookie_t netWmName =
        x11::RequestProperty(scan.get(), window, scan.netWmName, kMaxTextBytes);
    const xcb_get_property_cookie_t wmName =
        x11::RequestProperty(scan.get(), window, XCB_ATOM_WM_NAME, kMaxTextBytes);
    if (className) *className = x11::ClassFromWmClass(x11::TakeProperty(scan.get(), wmClass).bytes);
    x11::Property utf8Title = x11::TakeProperty(scan.get(), netWmName);
    x11::Property legacyTitle = x11::TakeProperty(scan.get(), wmName);
    exchange.unlock();

    if (utf8Title.type == scan.utf8String) return std::move(utf8Title.bytes);
    if (legacyTitle.type == XCB_ATOM_STRING) return x11::Latin1ToUtf8(legacyTitle.bytes);
    return std::move(legacyTitle.bytes);
}

class X11Desktop final : public Desktop {
public:
    std::vector<TopLevelWindow> ListTopLevelWindows() override {
        const x11::SigpipeGuard sigpipeGuard;
        const auto scan = scans.Acquire();
        if (!scan) return {};
        const std::lock_guard<std::mutex> exchange(scan->exchange);
        const std::vector<xcb_window_t> windows =
            x11::TopLevelClientWindows(scan->get(), scan->display.root, scan->wmState);
        // Every class request goes out before the first reply is awaited: one round trip for all.
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t window : windows) {
            cookies.push_back(x11::RequestProperty(scan->get(), window, XCB_ATOM_WM_CLASS, kMaxTextBytes));
        }
        std::vector<TopLevelWindow> list;
        list.reserve(windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i) {
            list.push_back({windows[i], x11::ClassFromWmClass(x11::TakeProperty(scan->get(), cookies[i]).bytes)});
        }
        return list;
    }

    std::string GetWindowTitle(WindowHandle window) override {
        const x11::SigpipeGuard sigpipeGuard;
        const auto scan = scans.Acquire();
        return scan ? ReadTitle(*scan, static_cast<xcb_window_t>(window), nullptr) : "";
    }

    WindowText GetWindowClassAndTitle(WindowHandle window) override {
        const x11::SigpipeGuard sigpipeGuard;
        const auto scan = scans.Acquire();
        if (!scan) return {};
        WindowText text;
        text.title = ReadTitle(*scan, static_cast<xcb_window_t>(window), &text.className);
        return text;
    }

    CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes,
                                std::chrono::milliseconds bound) override {
        return x11::SendCopyData(window, dwData, bytes, bound);
    }

    std::unique_ptr<DesktopWatcher> NewWatcher() override { return x11::NewDesktopWatcher(); }

private:
    x11::ScanConnections scans;
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop() { return std::make_unique<X11Desktop>(); }

}  // namespace platform
