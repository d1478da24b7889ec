/*
 * Drives everything from one poll loop. Each pass handles pending window events, waits on the
 * window connection, the control sockets or the next due time, then services control lines, writes
 * late files, takes due scripts and refreshes the title. Script announcements from either source
 * go through Announce into the takes queue with a due time. TakeDueScripts runs them in queue
 * order, answering and releasing any control client held while it waited. The hang setting stops
 * both window handling and script taking, while control requests keep being served.
 */
#include "Simulator.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "ControlCommands.h"
#include "LumetraWindow.h"

namespace {

// The dwData of a copy-data record that carries a script path; records with any other value are
// only logged through RecordIgnored.
constexpr std::uintptr_t kRunScriptFile = 101;

// Rounded up, so that poll does not wake a moment early and spin until the time has come.
int MillisecondsUntil(std::chrono::steady_clock::time_point due, std::chrono::steady_clock::time_point now) {
    // A time already reached gives 0 so that poll returns at once; otherwise 1,500 µs becomes
    // (1500 + 999) / 1000 = 2 ms.
    if (due <= now) return 0;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
    return static_cast<int>((micros + 999) / 1000);
}

}  // namespace

Simulator::Simulator(ScriptEngine& engine, ControlServer& server, LumetraWindow* window)
    : engine(engine), server(server), window(window) {}

void Simulator::Run() {
    // Every record is answered yes, also one the stand-in will not run (with take_scripts off).
    // A busy window answers late, and meanwhile does nothing else, like a window thread.
    const auto onCopyData = [this](std::uintptr_t dwData, const std::string& bytes) {
        // The sleep runs on the loop thread, so nothing else, control requests included, is served
        // during answerMs.
        std::this_thread::sleep_for(std::chrono::milliseconds(engine.Settings().answerMs));
        OnCopyData(dwData, bytes);
        return true;
    };
    const auto onLine = [this](ControlServer::ClientId client, const std::string& line) { OnLine(client, line); };
    ShowTitle();
    while (!quitRequested) {
        std::vector<pollfd> fds;
        // With hang set, window events are neither read nor polled, so window announcements stay
        // unanswered until hang is cleared.
        const bool windowListens = window != nullptr && !engine.Settings().hang;
        if (windowListens) {
            // The last X call before blocking: every X call that flushes (setting the title,
            // acknowledging a record) may read events into the connection's queue, where poll
            // cannot see them.
            window->ProcessEvents(onCopyData);
            fds.push_back({window->FileDescriptor(), POLLIN, 0});
        }
        server.AddPollFds(fds);
        // An interrupted poll (EINTR) is not treated as an error; the pass simply continues.
        if (::poll(fds.data(), fds.size(), PollTimeoutMs(Clock::now())) < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        // Service runs after every poll, also on timeout, and the timed steps below share one now.
        server.Service(fds, onLine);
        const Clock::time_point now = Clock::now();
        engine.WriteLateFiles(now);
        TakeDueScripts(now);
        ShowTitle();
    }
    // Flushing after the loop lets the answer to quit, sent in the last pass, go out before Run
    // returns.
    server.Flush(1000);
}

void Simulator::OnLine(ControlServer::ClientId client, const std::string& line) {
    // With exceptions off, bad JSON yields a discarded value instead of throwing out of the loop.
    const nlohmann::json request = nlohmann::json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
        Respond(client, ErrorResponse("a request is one JSON object on one line"), nullptr);
        return;
    }
    // A missing id stays null, and Respond then adds no id to the response.
    const nlohmann::json requestId = request.contains("id") ? request["id"] : nlohmann::json();
    const nlohmann::json command = request.contains("cmd") ? request["cmd"] : nlohmann::json();
    if (command == "take_script") {
        if (!request.contains("path") || !request["path"].is_string()) {
            Respond(client, ErrorResponse("\"path\" must be a string"), requestId);
            return;
        }
        Announce(request["path"].get<std::string>(), client, requestId);
        return;
    }
    if (command == "quit") {
        quitRequested = true;
        Respond(client, {{"ok", true}}, requestId);
        return;
    }
    nlohmann::json response = HandleEngineCommand(engine, request);
    // A null result from HandleEngineCommand means an unknown command; dump keeps the JSON form,
    // so a missing cmd reads as unknown command null.
    if (response.is_null()) response = ErrorResponse("unknown command " + command.dump());
    Respond(client, std::move(response), requestId);
}

void Simulator::OnCopyData(std::uintptr_t dwData, const std::string& bytes) {
    if (dwData != kRunScriptFile) {
        engine.RecordIgnored(dwData, bytes);
        return;
    }
    Announce(bytes, std::nullopt, nullptr);
}

void Simulator::Announce(const std::string& path, std::optional<ControlServer::ClientId> client,
                         const nlohmann::json& requestId) {
    // With take_scripts off the path is only recorded; a control client is answered at once with
    // taken false, and a window announcement gets no reply here.
    if (!engine.Settings().takeScripts) {
        engine.RecordNotTaken(path);
        if (client) Respond(*client, {{"ok", true}, {"taken", false}, {"title", engine.Model().Title()}}, requestId);
        return;
    }
    // The due time is fixed now from slowMs, and a control client is held until TakeDueScripts
    // answers it.
    takes.push_back({Clock::now() + std::chrono::milliseconds(engine.Settings().slowMs), path, client, requestId});
    if (client) server.Hold(*client);
}

void Simulator::TakeDueScripts(Clock::time_point now) {
    if (engine.Settings().hang) return;
    // Only the front's due time is checked, so an entry whose time has passed still waits behind
    // an earlier one whose time has not.
    while (!takes.empty() && takes.front().due <= now) {
        const PendingTake take = std::move(takes.front());
        takes.pop_front();
        const ScriptLogEntry& entry = engine.TakeScript(take.path, now);
        // Window announcements have no client, so nothing is sent for them.
        if (!take.client) continue;
        nlohmann::json response = {
            {"ok", true}, {"taken", true}, {"result", entry.result}, {"title", engine.Model().Title()}};
        if (!entry.message.empty()) response["message"] = entry.message;
        Respond(*take.client, std::move(response), take.requestId);
        // The client held in Announce is released once its answer has been sent.
        server.Release(*take.client);
    }
}

void Simulator::ShowTitle() {
    const std::string title = engine.Model().Title();
    // Setting the title is an X call, so it is made only when the model's title has changed.
    if (title == shownTitle) return;
    shownTitle = title;
    if (window != nullptr) window->SetTitle(title);
}

int Simulator::PollTimeoutMs(Clock::time_point now) const {
    // Lines already buffered must be handled without blocking, so poll only checks readiness.
    if (server.HasWaitingLines()) return 0;
    // -1 lets poll wait without limit when neither a take nor a late write is scheduled; otherwise
    // the nearer one wins, so 40 ms and 7 ms give 7.
    int timeout = -1;
    const auto consider = [&](Clock::time_point due) {
        const int ms = MillisecondsUntil(due, now);
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    if (!takes.empty() && !engine.Settings().hang) consider(takes.front().due);
    if (const auto late = engine.NextLateWrite()) consider(*late);
    return timeout;
}

void Simulator::Respond(ControlServer::ClientId client, nlohmann::json response, const nlohmann::json& requestId) {
    // The caller's id is echoed with whatever JSON type it had. Invalid UTF-8 in the response is
    // replaced rather than making dump throw.
    if (!requestId.is_null()) response["id"] = requestId;
    // Script texts and announced bytes need not be UTF-8; the channel always is.
    server.Send(client, response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
