/*
 * Runs a LumetraWindow on a thread of its own and keeps every record it takes. Start spawns Serve,
 * which hands queued events to ProcessEvents and stores each (dwData, bytes) pair under the mutex,
 * then blocks in poll on the display descriptor and the pipe's read end. The destructor writes one
 * byte into the pipe to end that poll, joins the thread and then closes both pipe ends. Records
 * returns a copy taken under the same lock.
 */
#include "CopyDataReceiver.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

CopyDataReceiver::CopyDataReceiver(std::chrono::milliseconds callbackTime)
    : window("Receiver - Lumetra"), callbackTime(callbackTime) {
    if (pipe2(wakeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

CopyDataReceiver::~CopyDataReceiver() {
    if (server.joinable()) {
        const char stop = 's';
        (void)!write(wakeFds[1], &stop, 1);
        server.join();
    }
    close(wakeFds[0]);
    close(wakeFds[1]);
}

void CopyDataReceiver::Start() { server = std::thread(&CopyDataReceiver::Serve, this); }

std::vector<CopyDataRecord> CopyDataReceiver::Records() {
    std::lock_guard<std::mutex> lock(mutex);
    return records;
}

void CopyDataReceiver::Serve() noexcept {
    try {
        pollfd watched[2] = {{window.FileDescriptor(), POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        // Events read while an earlier batch was handled wait in xcb's queue, not in the socket.
        for (;;) {
            window.ProcessEvents([this](std::uintptr_t dwData, const std::string& bytes) {
                std::this_thread::sleep_for(callbackTime);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    records.push_back({dwData, bytes});
                }
                ++callbacksReturned;
                return answersYes.load();
            });
            // Blocking with no timeout wakes only for display input or the destructor's byte; a
            // poll error or that byte ends the thread, otherwise the loop drains the next batch.
            if (poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN)) return;
        }
    } catch (const std::exception&) {
        // The display went away: the window takes nothing more.
    }
}
