/*
 * Drives AsyncLineWriter with sinks the test controls. GatedSink's callback counts the call, then
 * blocks while closed, so a test can hold the writer's thread inside the sink as a stalled output
 * would, and release it with Open. It records what it receives both per batch and as one flat
 * list. The tests check that Push returns at once and drops lines once the queue's byte bound is
 * full, that order and batch bounds hold, that Flush gives up at its timeout, and that a throwing
 * sink loses only its own batch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/AsyncLineWriter.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A sink that records what it is given and can be held shut, as a pipe nobody reads.
class GatedSink {
public:
    AsyncLineWriter::Sink Sink() {
        return [this](const std::vector<std::string>& lines) {
            std::unique_lock<std::mutex> lock(mutex);
            // Counted and announced before waiting, so WaitForCalls sees the writer's thread enter
            // the sink even while it is held shut.
            ++calls;
            changed.notify_all();
            // The wait releases the mutex while parked, so Close, Open and the readers still run.
            changed.wait(lock, [this] { return open; });
            batches.push_back(lines);
            for (const std::string& line : lines) written.push_back(line);
        };
    }
    void Close() { SetOpen(false); }
    void Open() { SetOpen(true); }
    bool WaitForCalls(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return calls >= count; });
    }
    std::vector<std::string> Written() {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }
    std::vector<std::vector<std::string>> Batches() {
        std::lock_guard<std::mutex> lock(mutex);
        return batches;
    }

private:
    void SetOpen(bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        open = value;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int calls = 0;
    std::vector<std::string> written;
    std::vector<std::vector<std::string>> batches;
};

TEST(AsyncLineWriter, PushNeverWaitsForABlockedSinkAndDropsWhatDoesNotFit) {
    GatedSink sink;
    sink.Close();
    // Room for two lines of five bytes and their line ends.
    AsyncLineWriter writer(sink.Sink(), 12, 4096);
    ASSERT_TRUE(writer.Push("first"));
    ASSERT_TRUE(sink.WaitForCalls(1));  // the writer now hangs in the sink with "first"

    const auto start = Clock::now();
    std::vector<bool> accepted;
    for (int i = 1; i <= 9; ++i) accepted.push_back(writer.Push("line" + std::to_string(i)));
    EXPECT_LT(Clock::now() - start, 5s);
    // Worked: with "first" already inside the sink, the 12 bytes hold line1 and line2 at 6 bytes
    // each (5 plus a line end), so line3 to line9 are refused, 7 in all.
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(writer.Dropped(), 7u);

    sink.Open();
    ASSERT_TRUE(writer.Flush(10s));
    EXPECT_EQ(sink.Written(), (std::vector<std::string>{"first", "line1", "line2"}));
    // Room again once the queue has drained; a line longer than the whole queue never fits.
    EXPECT_TRUE(writer.Push("again"));
    // 12 bytes plus its line end is 13, more than the 12-byte queue even when empty, so it is
    // refused and Dropped goes from 7 to 8.
    EXPECT_FALSE(writer.Push(std::string(12, 'x')));
    ASSERT_TRUE(writer.Flush(10s));
    EXPECT_EQ(sink.Written().back(), "again");
    EXPECT_EQ(writer.Dropped(), 8u);
}

TEST(AsyncLineWriter, LinesArriveInOrderInBatchesWithinTheBound) {
    GatedSink sink;
    const std::size_t batchBytes = 64;
    AsyncLineWriter writer(sink.Sink(), 1 << 20, batchBytes);
    std::vector<std::string> pushed;
    for (int i = 0; i < 2000; ++i) {
        // Lengths vary from 1 to 24 bytes so batches split at different places under the 64-byte
        // bound.
        pushed.push_back(std::string(static_cast<std::size_t>(i % 20), '.') + std::to_string(i));
        if (i == 1000) pushed.back() = std::string(200, 'L');  // longer than a batch: a batch of its own
        ASSERT_TRUE(writer.Push(pushed.back()));
    }
    ASSERT_TRUE(writer.Flush(10s));
    EXPECT_EQ(sink.Written(), pushed);
    for (const auto& batch : sink.Batches()) {
        std::size_t bytes = 0;
        for (const std::string& line : batch) bytes += line.size() + 1;
        // Each line counts one extra byte for its end; only a single-line batch, like the 200-byte
        // one, may exceed batchBytes.
        EXPECT_TRUE(bytes <= batchBytes || batch.size() == 1) << bytes << " bytes in " << batch.size() << " lines";
    }
}

TEST(AsyncLineWriter, FlushGivesUpAtItsBoundWhenTheSinkBlocks) {
    GatedSink sink;
    sink.Close();
    AsyncLineWriter writer(sink.Sink(), 1024, 4096);
    writer.Push("stuck");
    writer.Push("behind it");
    ASSERT_TRUE(sink.WaitForCalls(1));

    const auto start = Clock::now();
    // The sink stays closed holding "stuck", so the flush cannot finish; it must fail no sooner
    // than its 200ms bound and well before 5s.
    EXPECT_FALSE(writer.Flush(200ms));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 5s);

    sink.Open();
    EXPECT_TRUE(writer.Flush(10s));
    // Nothing was lost during the failed flush: once open, both lines arrive in order.
    EXPECT_EQ(sink.Written(), (std::vector<std::string>{"stuck", "behind it"}));
}

TEST(AsyncLineWriter, ASinkThatThrowsLosesItsBatchOnly) {
    std::vector<std::string> written;
    AsyncLineWriter writer(
        [&](const std::vector<std::string>& lines) {
            // With a batch bound of 1 byte each line is its own batch, so only "bad" is lost and
            // the writer goes on to "two".
            if (lines.front() == "bad") throw std::runtime_error("disk full");
            written.insert(written.end(), lines.begin(), lines.end());
        },
        1024, 1);  // one line per batch
    for (const char* line : {"one", "bad", "two"}) writer.Push(line);
    ASSERT_TRUE(writer.Flush(10s));
    EXPECT_EQ(written, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
