/*
 * A background thread drains a byte-bounded queue of lines into the sink in batches. Run drops the
 * worker's lock while the sink runs. The writing flag lets Flush treat a batch in hand as not yet
 * written.
 */
#include "log/AsyncLineWriter.h"

#include <utility>

AsyncLineWriter::AsyncLineWriter(Sink sink, std::size_t capacityBytes, std::size_t batchBytes)
    : sink(std::move(sink)), capacityBytes(capacityBytes), batchBytes(batchBytes) {
    worker.Start([this] { Run(); });
}

AsyncLineWriter::~AsyncLineWriter() { worker.Stop(); }

bool AsyncLineWriter::Push(std::string line) {
    // The +1 counts the line end. Example: with capacity 100 and 95 bytes queued, a 4-character
    // line (5) fits, but a 5-character line (6) is dropped.
    const std::size_t size = line.size() + 1;
    {
        StoppableWorker::Lock lock = worker.Hold();
        if (!worker.Stopped(lock) && size <= capacityBytes - queuedBytes) {
            queuedBytes += size;
            queue.push_back(std::move(line));
            lock.unlock();
            worker.Wake();
            return true;
        }
    }
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool AsyncLineWriter::Flush(std::chrono::milliseconds bound) {
    StoppableWorker::Lock lock = worker.Hold();
    return idle.wait_for(lock, bound, [this] { return queue.empty() && !writing; });
}

std::vector<std::string> AsyncLineWriter::TakeBatch() {
    std::vector<std::string> batch;
    std::size_t bytes = 0;
    while (!queue.empty()) {
        const std::size_t size = queue.front().size() + 1;
        // At least one line is always taken, even one longer than batchBytes. Example: with
        // batchBytes 10, lines of 3 and 5 characters (4+6) fit, and a following 1-character line
        // would make 12, so it waits.
        if (!batch.empty() && bytes + size > batchBytes) break;
        bytes += size;
        queuedBytes -= size;
        batch.push_back(std::move(queue.front()));
        queue.pop_front();
    }
    return batch;
}

void AsyncLineWriter::Run() noexcept {
    StoppableWorker::Lock lock = worker.Hold();
    while (worker.Wait(lock, [this] { return !queue.empty(); })) {
        std::vector<std::string> batch = TakeBatch();
        writing = true;
        lock.unlock();
        try {
            sink(batch);
        } catch (...) {
            // The sink's own business: a line that cannot be written is simply lost.
        }
        batch.clear();
        lock.lock();
        writing = false;
        // Flush waiters are woken only when nothing is left, either queued or in hand.
        if (queue.empty()) idle.notify_all();
    }
    // Reached once the worker stops. The lines left are discarded and idle is signalled, so a
    // pending Flush sees an empty queue.
    queue.clear();
    queuedBytes = 0;
    idle.notify_all();
}
