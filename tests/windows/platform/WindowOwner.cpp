/*
 * Drives windows in a second copy of this program over two anonymous pipes. The constructor starts
 * the copy with --window-owner, its standard input and output tied to the pipes. Each public call
 * writes one command line, and Ask reads one answer line that starts with ok; after create, that
 * line carries the handle as a decimal number. On the other side, RunWindowOwner reads lines from
 * standard input, posts each to a window thread as a Job, waits for it and writes back its answer.
 * RunCommand runs on that window thread, so the windows belong to a thread with a message loop.
 */
#include "WindowOwner.h"

#include <future>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestWindows.h"

namespace {

constexpr const wchar_t* kClassName = L"KorvaneWindow";

void ThrowLastError(const char* what) {
    throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

std::wstring OwnPath() {
    // A returned length equal to the buffer size means the path was cut short, and that counts as
    // a failure like a length of zero.
    std::vector<wchar_t> path(MAX_PATH * 4);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) ThrowLastError("GetModuleFileNameW");
    return std::wstring(path.data(), length);
}

// A handle travels as the decimal text of its value, as RunCommand writes it; stoull throws on
// anything else, which becomes a failed answer.
HWND ToHwnd(const std::string& text) { return reinterpret_cast<HWND>(std::stoull(text)); }

// A line to run on the window thread, and its answer.
struct Job {
    std::string line;
    std::string answer;
    // Set once answer is filled; the reading thread waits on it before using answer, so a Job can
    // live on that thread's stack.
    std::promise<void> done;
};
// WM_APP + 1 lies in the range left to applications. It is posted to the thread, not to a window,
// and is picked out before dispatch.
constexpr UINT kCommand = WM_APP + 1;

std::string RunCommand(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    // rest is everything after the command word, leading blanks removed: for "title 1234 New name"
    // it is "1234 New name".
    std::getline(words >> std::ws, rest);
    if (command == "create" || command == "hidden") {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);  // the second time: already there
        const DWORD style = WS_OVERLAPPEDWINDOW | (command == "create" ? WS_VISIBLE : 0);
        HWND window = CreateWindowExW(0, kClassName, Widen(rest).c_str(), style, 0, 0, 200, 100, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) ThrowLastError("CreateWindowExW");
        // The answer is the handle as a decimal number, which Create reads back with stoull.
        return std::to_string(reinterpret_cast<std::uintptr_t>(window));
    }
    const std::size_t space = rest.find(' ');
    // With no space, the whole of rest is the handle. For title, everything after the first space
    // is the new title and may itself hold spaces.
    HWND window = ToHwnd(rest.substr(0, space));
    if (command == "title") {
        if (!SetWindowTextW(window,
                            Widen(space == std::string::npos ? "" : rest.substr(space + 1)).c_str())) {
            ThrowLastError("SetWindowTextW");
        }
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
        return "";
    }
    if (command == "show") {
        ShowWindow(window, SW_SHOWNA);
        // Windows raises this itself; Wine 8 does not.
        NotifyWinEvent(EVENT_OBJECT_SHOW, window, OBJID_WINDOW, CHILDID_SELF);
        return "";
    }
    if (command == "destroy") {
        // Windows raises this itself as the window goes; Wine 8 does not.
        NotifyWinEvent(EVENT_OBJECT_DESTROY, window, OBJID_WINDOW, CHILDID_SELF);
        // The event goes out before DestroyWindow, while the handle still names a window.
        if (!DestroyWindow(window)) ThrowLastError("DestroyWindow");
        return "";
    }
    throw std::runtime_error("unknown command: " + line);
}

}  // namespace

WindowOwner::WindowOwner() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &toChild, &inherited, 0)) ThrowLastError("CreatePipe");
    if (!CreatePipe(&fromChild, &childOutput, &inherited, 0)) ThrowLastError("CreatePipe");
    // The parent's own ends are made non-inheritable so the child holds only its read end of input
    // and write end of output. A copy of toChild in the child would keep its input open, and it
    // would never see the end.
    SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring path = OwnPath();
    // The path is quoted as the first word so that the child reads a path with spaces as one
    // argument.
    std::wstring commandLine = L"\"" + path + L"\" --window-owner";
    const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The parent's copies of the child's ends are closed once the child has them; otherwise
    // fromChild would never reach end of file after the child exits.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) ThrowLastError("CreateProcessW");
}

WindowOwner::~WindowOwner() {
    CloseHandle(toChild);  // the end of its input ends the process
    if (process.hProcess != nullptr) {
        // The child gets up to 10 seconds to end on its own before it is terminated.
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(fromChild);
}

platform::WindowHandle WindowOwner::Create(const std::string& utf8Title, bool visible) {
    // An answer such as "ok 1234" comes back from Ask as "1234" and is parsed into the handle.
    return std::stoull(Ask((visible ? "create " : "hidden ") + utf8Title));
}

void WindowOwner::Show(platform::WindowHandle window) { Ask("show " + std::to_string(window)); }

void WindowOwner::SetTitle(platform::WindowHandle window, const std::string& utf8Title) {
    Ask("title " + std::to_string(window) + " " + utf8Title);
}

void WindowOwner::Destroy(platform::WindowHandle window) { Ask("destroy " + std::to_string(window)); }

void WindowOwner::Kill() {
    if (!TerminateProcess(process.hProcess, 1)) ThrowLastError("TerminateProcess");
    // Waits until the process has ended, so it is gone when Kill returns.
    WaitForSingleObject(process.hProcess, INFINITE);
}

std::string WindowOwner::Ask(const std::string& line) {
    const std::string request = line + "\n";
    DWORD written = 0;
    if (!WriteFile(toChild, request.data(), static_cast<DWORD>(request.size()), &written, nullptr) ||
        written != request.size()) {
        ThrowLastError("WriteFile to the window owner");
    }
    std::string answer;
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(fromChild, &byte, 1, &read, nullptr) && read == 1 && byte != '\n') answer += byte;
    // An answer that does not start with ok, such as "failed: ..." or an empty line from a closed
    // pipe, becomes an exception naming the command.
    if (answer.rfind("ok", 0) != 0) throw std::runtime_error("window owner: " + line + ": " + answer);
    // Drops the "ok " prefix: "ok 42" gives "42", and a bare "ok" gives an empty string.
    return answer.size() > 3 ? answer.substr(3) : "";
}

int RunWindowOwner() {
    // The windows live on a thread with a message loop, as an application's do: Wine tells a
    // thread of the hooks set since it last took a message only when it takes one, so a
    // thread that never waits for messages would raise its events to nobody.
    std::promise<DWORD> started;
    std::thread windowThread([&started] {
        MSG message;
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, before posting
        // The thread id is published only after the queue exists, because PostThreadMessageW fails
        // for a thread without one.
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // Window messages are dispatched as usual; only command messages, whose lParam is a
            // Job, are run here.
            if (message.message != kCommand) {
                DispatchMessageW(&message);
                continue;
            }
            auto* job = reinterpret_cast<Job*>(message.lParam);
            try {
                job->answer = "ok " + RunCommand(job->line);
            } catch (const std::exception& error) {
                job->answer = std::string("failed: ") + error.what();
            }
            // Exceptions become a "failed:" answer, so the reading side gets exactly one line for
            // each command.
            job->done.set_value();
        }
    });
    const DWORD windowThreadId = started.get_future().get();
    std::string line;
    while (std::getline(std::cin, line)) {
        Job job{line, {}, {}};
        std::future<void> done = job.done.get_future();
        // job lives on this stack; done.wait keeps it alive until the window thread has set its
        // answer.
        PostThreadMessageW(windowThreadId, kCommand, 0, reinterpret_cast<LPARAM>(&job));
        done.wait();
        // endl flushes, so the parent's Ask sees the line at once.
        std::cout << job.answer << std::endl;
    }
    // Standard input has ended because the parent closed its pipe: the window thread's loop is
    // stopped and joined.
    PostThreadMessageW(windowThreadId, WM_QUIT, 0, 0);
    windowThread.join();
    return 0;
}
