#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "log/StandardOutputEcho.h"

namespace {

using namespace std::chrono_literals;

// A standard output that takes nothing until opened.
struct BlockedOutput {
    AsyncLineWriter::Sink Sink() {
        return [this](const std::vector<std::string>& lines) {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            for (const std::string& line : lines) written.push_back(line);
            changed.notify_all();
        };
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    bool WaitForWritten(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return written.size() >= count; });
    }
    bool WaitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [this] { return entered; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool entered = false;
    std::vector<std::string> written;
};

struct Reports {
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
    BlockedOutput output;
    Reports reports;
    StandardOutputEcho echo(output.Sink(), 8, reports.Report(), 1h, 1h);
    echo.Echo("held");
    ASSERT_TRUE(output.WaitUntilEntered());
    echo.Echo("ab");  // fits
    for (int i = 0; i < 5; ++i) echo.Echo("dropped");
    EXPECT_TRUE(reports.Causes().empty()) << "not per line, not while the burst lasts";

    output.Open();
    // Only a line that fits again ends the burst, and the queue must first drain for that.
    ASSERT_TRUE(output.WaitForWritten(2));
    echo.Echo("ok");
    echo.Echo("ok");
    EXPECT_EQ(reports.Causes(), (std::vector<std::string>{"standard output not read: 5 lines dropped"}));
    ASSERT_TRUE(echo.Flush(10s));
    EXPECT_EQ(output.written, (std::vector<std::string>{"held", "ab", "ok", "ok"}));
    EXPECT_EQ(reports.Causes().size(), 1u);
}

TEST(StandardOutputEcho, ABurstThatGoesOnIsReportedSoonThenAtItsPaceAndFlushReportsTheRest) {
    BlockedOutput output;
    Reports reports;
    StandardOutputEcho echo(output.Sink(), 8, reports.Report(), 50ms, 100ms);
    echo.Echo("held");
    ASSERT_TRUE(output.WaitUntilEntered());
    int echoed = 0;
    for (const auto end = std::chrono::steady_clock::now() + 450ms; std::chrono::steady_clock::now() < end;) {
        echo.Echo("line");
        ++echoed;
        std::this_thread::sleep_for(1ms);
    }
    const std::size_t whileBlocked = reports.Causes().size();
    EXPECT_GE(whileBlocked, 2u);
    EXPECT_LE(whileBlocked, 5u);

    EXPECT_FALSE(echo.Flush(50ms));  // still blocked: the rest is reported anyway
    unsigned long total = 0;
    for (const std::string& cause : reports.Causes()) {
        unsigned long count = 0;
        ASSERT_EQ(std::sscanf(cause.c_str(), "standard output not read: %lu line", &count), 1) << cause;
        total += count;
    }
    EXPECT_EQ(total, static_cast<unsigned long>(echoed - 1));  // one line fit behind "held"
    output.Open();
    EXPECT_TRUE(echo.Flush(10s));
}

}  // namespace
