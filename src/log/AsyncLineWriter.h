#pragma once
// One writer thread behind a bounded queue of lines: Push never blocks, lines that do not fit are
// dropped and counted, and a slow, blocked or failing sink holds up nobody but the writer thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "thread/StoppableWorker.h"

class AsyncLineWriter {
public:
    // Receives whole lines in queue order, without their line ends, a batch at a time; a batch
    // holds at most `batchBytes` (line ends counted) unless one line alone is longer. Called on
    // the writer thread only; what it throws is swallowed and the lines are lost.
    using Sink = std::function<void(const std::vector<std::string>& lines)>;

    // `capacityBytes` bounds the lines waiting (line ends counted), not the batch in hand.
    // Throws std::system_error when the thread cannot be created.
    AsyncLineWriter(Sink sink, std::size_t capacityBytes, std::size_t batchBytes);

    // Stops once the batch in hand has been written; lines still queued are discarded (Flush
    // first to keep them). Waits for a sink that blocks, so writers behind a sink that may block
    // for good are meant to live as long as the process.
    ~AsyncLineWriter();
    AsyncLineWriter(const AsyncLineWriter&) = delete;
    AsyncLineWriter& operator=(const AsyncLineWriter&) = delete;

    // Queues `line` and returns true, or drops it and returns false when it does not fit.
    bool Push(std::string line);

    // Lines dropped since the writer was made.
    std::uint64_t Dropped() const { return dropped.load(std::memory_order_relaxed); }

    // Waits until everything pushed so far has reached the sink, or `bound` has passed; says
    // which.
    bool Flush(std::chrono::milliseconds bound);

private:
    void Run() noexcept;
    std::vector<std::string> TakeBatch();

    const Sink sink;
    const std::size_t capacityBytes;
    const std::size_t batchBytes;
    std::atomic<std::uint64_t> dropped{0};

    // Guarded by the worker's lock.
    std::condition_variable idle;
    std::deque<std::string> queue;
    std::size_t queuedBytes = 0;
    bool writing = false;
    StoppableWorker worker;  // last: it stops before the rest goes
};
