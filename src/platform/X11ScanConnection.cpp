/*
 * Opens the one scan connection and interns the three atoms the scans read, and Acquire keeps
 * handing it out until libxcb reports it broken, then replaces it.
 */
#include "platform/X11ScanConnection.h"

#include <mutex>

namespace x11 {

namespace {

std::shared_ptr<const ScanConnection> Open() {
    auto scan = std::make_shared<ScanConnection>();
    scan->display = OpenDisplay();
    if (!scan->display.connection) return nullptr;
    const std::vector<xcb_atom_t> atoms =
        InternAtoms(scan->get(), {"WM_STATE", "_NET_WM_NAME", "UTF8_STRING"});
    // A connection that broke while the atoms were asked for gives null, so a caller never
    // receives one already in error.
    if (xcb_connection_has_error(scan->get())) return nullptr;
    scan->wmState = atoms[0];
    scan->netWmName = atoms[1];
    scan->utf8String = atoms[2];
    return scan;
}

}  // namespace

std::shared_ptr<const ScanConnection> ScanConnections::Acquire() {
    std::lock_guard<std::mutex> lock(mutex);
    // Checked under the mutex, so threads that find the same broken connection open only one
    // replacement.
    if (current && xcb_connection_has_error(current->get())) current.reset();
    if (!current) current = Open();
    return current;
}

}  // namespace x11
