/*
 * Tests StandardOutputEcho, which passes lines to a standard output sink without waiting on it.
 * When its bounded backlog is full it drops the oldest waiting lines and reports each burst of
 * drops through a callback. BlockedOutput holds every write until Open is called, so a test can
 * fill the backlog at will. Reports gathers the causes under a mutex, since they may arrive from
 * the echo's own thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <string>
#include <thread>
#include <vector>

#include "log/StandardOutputEcho.h"

namespace {

using namespace std::chrono_literals;

// A standard output that takes nothing until opened.
class BlockedOutput final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(gate);
        open = true;
        changed.notify_all();
    }
    // With a predicate, wait_for returns false after ten seconds, so a stuck echo fails its
    // assertion instead of hanging the test.
    bool WaitForWritten(std::size_t count) {
        std::unique_lock<std::mutex> lock(gate);
        return changed.wait_for(lock, 10s, [&] { return written.size() >= count; });
    }
    bool WaitUntilEntered() {
        std::unique_lock<std::mutex> lock(gate);
        return changed.wait_for(lock, 10s, [this] { return entered; });
    }
    std::vector<std::string> Written() {
        std::lock_guard<std::mutex> lock(gate);
        return written;
    }

protected:
    // The condition variable's wait releases the gate while blocked, which lets Open take the gate
    // and set open. Setting entered first tells the test that one line is now held inside the
    // sink.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::unique_lock<std::mutex> lock(gate);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        written.emplace_back(msg.payload.data(), msg.payload.size());
        changed.notify_all();
    }
    void flush_() override {}

private:
    std::mutex gate;
    std::condition_variable changed;
    bool open = false;
    bool entered = false;
    std::vector<std::string> written;
};

struct Reports {
    // The callback captures this, so Reports must outlive the echo. It is declared before the echo
    // in each test, so it is destroyed after it.
    StandardOutputEcho::Report Report() {
        return [this](const std::string& cause) {
            std::lock_guard<std::mutex> lock(mutex);
            causes.push_back(cause);
        };
    }
    std::vector<std::string> Causes() {
        std::lock_guard<std::mutex> lock(mutex);
        return causes;
    }
    std::mutex mutex;
    std::vector<std::string> causes;
};

TEST(StandardOutputEcho, ABurstOfDropsIsReportedOnceWhenItEnds) {
    auto output = std::make_shared<BlockedOutput>();
    Reports reports;
    // The backlog holds three lines. With hour-long durations no timed report falls due during the
    // test, so only the end of the burst can produce one.
    StandardOutputEcho echo(output, 3, reports.Report(), 1h, 1h);
    echo.Echo("held");
    ASSERT_TRUE(output->WaitUntilEntered());
    const auto start = std::chrono::steady_clock::now();
    // Worked count: "held" sits in the sink, and "ab" plus five late lines make six lines for
    // three places. That pushes out "ab", "late 1" and "late 2"; the over-long line adds a fourth
    // drop.
    echo.Echo("ab");
    for (int i = 1; i <= 5; ++i) echo.Echo("late " + std::to_string(i));  // the oldest waiting go
    echo.Echo(std::string(StandardOutputEcho::kLongestLine + 1, 'x'));     // never echoed
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the echo waited for standard output";
    EXPECT_TRUE(reports.Causes().empty()) << "not per line, not while the burst lasts";

    output->Open();
    // Only a line that goes in without pushing another out ends the burst.
    ASSERT_TRUE(output->WaitForWritten(4));
    echo.Echo("ok");
    echo.Echo("ok");
    EXPECT_EQ(reports.Causes(), (std::vector<std::string>{"standard output not read: 4 lines dropped"}));
    ASSERT_TRUE(echo.Flush(10s));
    EXPECT_EQ(output->Written(), (std::vector<std::string>{"held", "late 3", "late 4", "late 5", "ok", "ok"}));
    EXPECT_EQ(reports.Causes().size(), 1u);
}

TEST(StandardOutputEcho, ABurstThatGoesOnIsReportedSoonThenAtItsPaceAndFlushReportsTheRest) {
    auto output = std::make_shared<BlockedOutput>();
    Reports reports;
    // A backlog of one line, with 50 ms and 100 ms durations, leaves room for between two and five
    // reports during a 450 ms blocked burst.
    StandardOutputEcho echo(output, 1, reports.Report(), 50ms, 100ms);
    echo.Echo("held");
    ASSERT_TRUE(output->WaitUntilEntered());
    int echoed = 0;
    for (const auto end = std::chrono::steady_clock::now() + 450ms; std::chrono::steady_clock::now() < end;) {
        echo.Echo("line");
        ++echoed;
        std::this_thread::sleep_for(1ms);
    }
    const std::size_t whileBlocked = reports.Causes().size();
    EXPECT_GE(whileBlocked, 2u);
    EXPECT_LE(whileBlocked, 5u);

    const auto flushStart = std::chrono::steady_clock::now();
    // Flush returns false when its time runs out with lines still waiting.
    EXPECT_FALSE(echo.Flush(50ms));  // still blocked: the rest is reported anyway
    EXPECT_GE(std::chrono::steady_clock::now() - flushStart, 50ms);
    unsigned long total = 0;
    for (const std::string& cause : reports.Causes()) {
        unsigned long count = 0;
        // The format ends at "line", so the count is read from both "1 line" and "4 lines".
        ASSERT_EQ(std::sscanf(cause.c_str(), "standard output not read: %lu line", &count), 1) << cause;
        total += count;
    }
    // None got out: the one that waited behind "held" made room for the flush.
    EXPECT_EQ(total, static_cast<unsigned long>(echoed));
    output->Open();
    EXPECT_TRUE(echo.Flush(10s));
}

}  // namespace
