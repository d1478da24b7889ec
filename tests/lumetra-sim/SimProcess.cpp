/*
 * Runs the lumetra-sim executable as a child process with posix_spawn and talks to it over TCP on
 * the loopback address. The SimProcess constructor reads stdout until the first line "control-port
 * N" and keeps N. Its destructor sends SIGTERM and falls back to SIGKILL after 5 s. ControlClient
 * sends newline-terminated JSON and buffers received bytes in `input` until a whole line is there,
 * so one recv may carry several responses. RunSimToEnd instead waits for the exit and returns the
 * status together with stderr.
 */
#include "SimProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll would block without limit on a negative timeout; with 0 it checks once
// and returns.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Starts the stand-in with stdout (and stderr, when asked) going to pipes that we read.
pid_t Spawn(const std::vector<std::string>& arguments, int& stdoutFd, int* stderrFd) {
    int out[2];
    int err[2] = {-1, -1};
    // The pipes are close-on-exec so the parent's ends don't leak into the child; the dup2 copies
    // onto stdout and stderr do not inherit that flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || (stderrFd != nullptr && ::pipe2(err, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (stderrFd != nullptr) posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The executable path comes from a build-time macro; posix_spawn does not search PATH.
    std::vector<std::string> words = {LUMETRA_SIM_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // `words` must outlive the posix_spawn call, since argv points into its strings.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (stderrFd != nullptr) ::close(err[1]);
    // posix_spawn returns the error number rather than setting errno, hence strerror(result).
    if (result != 0) throw std::runtime_error(std::string("cannot start lumetra-sim: ") + std::strerror(result));
    stdoutFd = out[0];
    if (stderrFd != nullptr) *stderrFd = err[0];
    return pid;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Shell-style status: the exit code after a normal exit, otherwise 128 plus the signal number, so
// SIGKILL (9) gives 137.
int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ControlClient::ControlClient(int port) {
    // If socket or connect fails, the constructor closes what it opened and throws, so a
    // ControlClient always holds a connected fd.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot connect to the control channel");
    }
}

ControlClient::~ControlClient() {
    if (fd >= 0) ::close(fd);
}

void ControlClient::SendLine(const std::string& line) {
    const std::string data = line + "\n";
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // kill the test; partial sends continue from `sent`.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("control channel closed while sending");
        sent += static_cast<std::size_t>(n);
    }
}

bool ControlClient::FillUntilLine(std::chrono::milliseconds timeout) {
    // One deadline spans every partial read, so a line that trickles in still gets only `timeout`
    // in total.
    const auto deadline = Clock::now() + timeout;
    while (input.find('\n') == std::string::npos) {
        pollfd waiting{fd, POLLIN, 0};
        // Returns false on timeout, poll error or peer close, and keeps any partial line buffered.
        if (::poll(&waiting, 1, MillisecondsLeft(deadline)) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        input.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The line stays in `input`, so a later ReadResponse returns it without waiting.
bool ControlClient::ResponseArrives(std::chrono::milliseconds timeout) { return FillUntilLine(timeout); }

nlohmann::json ControlClient::ReadResponse(std::chrono::milliseconds timeout) {
    if (!FillUntilLine(timeout)) throw std::runtime_error("no response from the control channel");
    // Only the first line is taken; later bytes wait for the next call. parse throws when the line
    // is not JSON.
    const std::size_t end = input.find('\n');
    const std::string line = input.substr(0, end);
    input.erase(0, end + 1);
    return nlohmann::json::parse(line);
}

nlohmann::json ControlClient::Request(const nlohmann::json& request) {
    // One request, one response line, read with the default 10 s timeout.
    SendLine(request.dump());
    return ReadResponse();
}

SimProcess::SimProcess(const std::vector<std::string>& arguments) {
    int out = -1;
    pid = Spawn(arguments, out, nullptr);
    std::string line;
    // The child gets 20 s to announce its port; on failure it is killed and reaped so no zombie is
    // left.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        pollfd waiting{out, POLLIN, 0};
        char buffer[256];
        ssize_t n = 0;
        // A read of 0 means stdout closed before a whole line came.
        if (::poll(&waiting, 1, MillisecondsLeft(deadline)) <= 0 || (n = ::read(out, buffer, sizeof buffer)) <= 0) {
            ::close(out);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            throw std::runtime_error("lumetra-sim did not announce its control port");
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out);  // the stand-in writes nothing more to stdout
    // 13 is the length of "control-port "; stoi throws when no number follows, and anything after
    // the first newline is dropped.
    if (line.rfind("control-port ", 0) != 0) throw std::runtime_error("unexpected first line: " + line);
    port = std::stoi(line.substr(13));
}

SimProcess::~SimProcess() {
    // pid is -1 once WaitForExit has reaped the child, so nothing is signalled twice.
    if (pid < 0) return;
    ::kill(pid, SIGTERM);
    if (WaitForExit(std::chrono::seconds(5)) < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

int SimProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG lets the loop poll every 10 ms up to the deadline; with a zero timeout it still
        // checks once.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Marks the child reaped so that the destructor does nothing.
            pid = -1;
            return ExitStatus(status);
        }
        if (Clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimRun RunSimToEnd(const std::vector<std::string>& arguments) {
    int out = -1;
    int err = -1;
    const pid_t pid = Spawn(arguments, out, &err);
    // stderr is read to EOF before waitpid, so a child writing a lot of it cannot block on a full
    // pipe while the parent waits.
    SimRun run{0, ReadAll(err)};
    ::close(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    run.status = ExitStatus(status);
    return run;
}
