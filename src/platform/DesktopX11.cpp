// The desktop seam on an X server: top-level windows, their class and title, and the executable's
// path. Copy-data hand-overs live in CopyDataX11.cpp.

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/Desktop.h"
#include "platform/X11ScanConnection.h"
#include "platform/X11TextProperties.h"
#include "platform/X11WindowTree.h"

namespace platform {

namespace {

// Enough for any real class or title; a longer one is cut.
constexpr std::uint32_t kMaxTextBytes = 64 * 1024;

// Every window's class, read in one batch while an enumeration runs, so that the per-window
// class reads of the visitor cost no round trip.
struct ScanSnapshot {
    std::shared_ptr<const x11::ScanConnection> connection;
    std::vector<std::pair<xcb_window_t, std::string>> classes;

    const std::string* ClassOf(xcb_window_t window) const {
        const auto it = std::find_if(classes.begin(), classes.end(),
                                     [window](const auto& entry) { return entry.first == window; });
        return it == classes.end() ? nullptr : &it->second;
    }
};

thread_local const ScanSnapshot* scanInProgress = nullptr;

// Publishes a snapshot to this thread's seam calls for as long as the enumeration runs.
class SnapshotScope {
public:
    explicit SnapshotScope(const ScanSnapshot& snapshot)
        : previous(std::exchange(scanInProgress, &snapshot)) {}
    ~SnapshotScope() { scanInProgress = previous; }
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

private:
    const ScanSnapshot* previous;
};

std::shared_ptr<const x11::ScanConnection> ConnectionForThisThread() {
    if (scanInProgress) return scanInProgress->connection;
    return x11::AcquireScanConnection();
}

std::string ReadClass(const x11::ScanConnection& scan, xcb_window_t window) {
    const std::lock_guard<std::mutex> exchange(scan.exchange);
    return x11::ClassFromWmClass(
        x11::TakeProperty(scan.get(),
                          x11::RequestProperty(scan.get(), window, XCB_ATOM_WM_CLASS, kMaxTextBytes))
            .bytes);
}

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

}  // namespace

void EnumerateTopLevelWindows(const std::function<bool(WindowHandle)>& visit) {
    ScanSnapshot snapshot;
    {
        const x11::SigpipeGuard sigpipeGuard;
        snapshot.connection = x11::AcquireScanConnection();
        if (!snapshot.connection) return;
        const x11::ScanConnection& scan = *snapshot.connection;
        const std::lock_guard<std::mutex> exchange(scan.exchange);
        const std::vector<xcb_window_t> windows =
            x11::TopLevelClientWindows(scan.get(), scan.display.root, scan.wmState);
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t window : windows) {
            cookies.push_back(x11::RequestProperty(scan.get(), window, XCB_ATOM_WM_CLASS, kMaxTextBytes));
        }
        snapshot.classes.reserve(windows.size());
        for (std::size_t i = 0; i < windows.size(); ++i) {
            snapshot.classes.emplace_back(
                windows[i], x11::ClassFromWmClass(x11::TakeProperty(scan.get(), cookies[i]).bytes));
        }
    }

    // The visitor's own reads take the connection again, so it is free while they run.
    const SnapshotScope scope(snapshot);
    for (const auto& entry : snapshot.classes) {
        if (!visit(entry.first)) return;
    }
}

std::string GetWindowClassName(WindowHandle window) {
    if (scanInProgress) {
        if (const std::string* known = scanInProgress->ClassOf(static_cast<xcb_window_t>(window)))
            return *known;
    }
    const x11::SigpipeGuard sigpipeGuard;
    const auto scan = ConnectionForThisThread();
    return scan ? ReadClass(*scan, static_cast<xcb_window_t>(window)) : "";
}

std::string GetWindowTitle(WindowHandle window) {
    const x11::SigpipeGuard sigpipeGuard;
    const auto scan = ConnectionForThisThread();
    return scan ? ReadTitle(*scan, static_cast<xcb_window_t>(window), nullptr) : "";
}

WindowText GetWindowClassAndTitle(WindowHandle window) {
    const x11::SigpipeGuard sigpipeGuard;
    const auto scan = ConnectionForThisThread();
    if (!scan) return {};
    WindowText text;
    text.title = ReadTitle(*scan, static_cast<xcb_window_t>(window), &text.className);
    return text;
}

std::filesystem::path GetExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace platform
