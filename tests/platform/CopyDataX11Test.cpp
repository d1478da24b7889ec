// The copy-data hand-over between the backend and the stand-in's window over a real X server.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "CopyDataReceiver.h"
#include "X11TestWindows.h"
#include "platform/Desktop.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::CopyDataResult;
using std::chrono::milliseconds;

// The backend's answer paired with the time the call took on the steady clock.
struct Sent {
    CopyDataResult result;
    milliseconds took;
};

// A bound that only a fault makes a call wait out, even on a loaded machine.
constexpr milliseconds kAmple{10000};

Sent TimedSend(platform::Desktop& backend, std::uintptr_t window, std::uintptr_t dwData, const std::string& bytes,
               milliseconds bound = kAmple) {
    // The clock is read around the single call, so took covers all of its waiting, up to bound.
    const auto start = Clock::now();
    const CopyDataResult result = backend.SendCopyData(window, dwData, bytes, bound);
    return {result, std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

std::string Pattern(std::size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    // Byte i is (i * 131 + seed) mod 256; with seed 7 the first three bytes are 7, 138 and 13 (269
    // mod 256), so a record cut short or shifted no longer compares equal.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 256);
    return bytes;
}

}  // namespace

// The backend under test, as the plugin opens it.
class CopyDataX11 : public testing::Test {
protected:
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
};

TEST_F(CopyDataX11, HandsOverEachRecordWholeBeforeReturning) {
    using namespace std::string_literals;
    const std::vector<CopyDataRecord> sent = {
        {101, "/tmp/lmsd1.lua"},
        {101, "/tmp/Grüße/Übung/lmsd2.lua"},
        {7, ""},
        {static_cast<std::uintptr_t>(0xFFFFFFFF12345678u), "zero\0bytes\xFF\0"s},
        {101, Pattern(3 * 1024 * 1024 + 1, 7)},  // many property chunks
    };
    CopyDataReceiver receiver;
    receiver.Start();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Taken and acknowledged before the call returned.
        ASSERT_EQ(backend->SendCopyData(receiver.Handle(), sent[i].dwData, sent[i].bytes, kAmple),
                  CopyDataResult::Taken);
        // Checked after each call, so every record must already be stored when SendCopyData
        // returns, not just by the end.
        ASSERT_EQ(receiver.Records().size(), i + 1);
    }
    // Equal as a sequence, so the records also arrived in the order they were sent.
    EXPECT_TRUE(receiver.Records() == sent);
}

TEST_F(CopyDataX11, ReturnsOnlyAfterTheReceiverCallbackHasReturned) {
    CopyDataReceiver receiver(milliseconds(300));
    receiver.Start();
    const Sent sent = TimedSend(*backend, receiver.Handle(), 101, "/tmp/lmsd3.lua");
    EXPECT_EQ(sent.result, CopyDataResult::Taken);
    EXPECT_EQ(receiver.callbacksReturned.load(), 1);
    // The receiver's callback sleeps 300 ms before it returns, so a send that came back sooner did
    // not wait for the acknowledgement.
    EXPECT_GE(sent.took, milliseconds(300));
}

// A receiver that handles the record and says no, as a window procedure returning FALSE.
TEST_F(CopyDataX11, AReceiverThatAnswersNoIsReportedAsDeclined) {
    CopyDataReceiver receiver;
    receiver.answersYes = false;
    receiver.Start();
    EXPECT_EQ(backend->SendCopyData(receiver.Handle(), 101, "/tmp/lmsd4.lua", kAmple), CopyDataResult::Declined);
    // A declined record is still handed over and stored; only the answer differs.
    EXPECT_EQ(receiver.Records().size(), 1u);
    receiver.answersYes = true;
    EXPECT_EQ(backend->SendCopyData(receiver.Handle(), 101, "/tmp/lmsd5.lua", kAmple), CopyDataResult::Taken);
}

TEST_F(CopyDataX11, GivesUpAfterTheBoundAndTheAbandonedRecordNeverArrives) {
    const milliseconds bound(1000);
    // Start is never called before the first send, so no event is read and the send can only time
    // out.
    CopyDataReceiver receiver;  // not processing events yet
    const Sent abandoned = TimedSend(*backend, receiver.Handle(), 101, "abandoned", bound);
    EXPECT_EQ(abandoned.result, CopyDataResult::TimedOut);
    EXPECT_GE(abandoned.took, bound);
    // The upper limit leaves 5 s of slack for a loaded machine.
    EXPECT_LT(abandoned.took, bound + milliseconds(5000));

    // The next sender's window usually gets the abandoned sender's id, with the stale
    // announcement still queued ahead of its own: only its own record may arrive, once.
    std::optional<CopyDataResult> nextResult;
    std::thread next([&] { nextResult = backend->SendCopyData(receiver.Handle(), 102, "next", kAmple); });
    // The second send is left pending for 300 ms, so its announcement is queued behind the stale
    // one before the window starts reading.
    std::this_thread::sleep_for(milliseconds(300));
    receiver.Start();
    next.join();
    EXPECT_EQ(nextResult, CopyDataResult::Taken);
    // Only 102 may appear, and only once: the abandoned "abandoned" record must not be delivered
    // late.
    EXPECT_TRUE(receiver.Records() == (std::vector<CopyDataRecord>{{102, "next"}}));
}

TEST_F(CopyDataX11, EveryRecordFromSeveralThreadsArrivesOnceAndWhole) {
    constexpr unsigned kThreads = 4;
    constexpr unsigned kRecordsEach = 25;
    CopyDataReceiver receiver;
    receiver.Start();

    std::vector<CopyDataRecord> expected;
    for (unsigned t = 0; t < kThreads; ++t) {
        for (unsigned i = 0; i < kRecordsEach; ++i) {
            // Every fifth record (i = 0, 5, 10, 15, 20) is 200 KiB and the rest are 40 + i bytes;
            // ids t * 1000 + i stay distinct, e.g. thread 2 record 3 is 2003.
            const std::size_t length = i % 5 == 0 ? 200 * 1024 : 40 + i;
            expected.push_back({t * 1000 + i, Pattern(length, t * 31 + i)});
        }
    }
    std::atomic<unsigned> notTaken{0};
    std::vector<std::thread> senders;
    for (unsigned t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (unsigned i = 0; i < kRecordsEach; ++i) {
                const CopyDataRecord& record = expected[t * kRecordsEach + i];
                if (backend->SendCopyData(receiver.Handle(), record.dwData, record.bytes, kAmple) !=
                    CopyDataResult::Taken) {
                    ++notTaken;
                }
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(notTaken.load(), 0u);

    std::vector<CopyDataRecord> received = receiver.Records();
    // Arrival order across threads is not fixed, so both sides are sorted with the record's
    // operator<, by dwData and then bytes.
    std::sort(received.begin(), received.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

TEST_F(CopyDataX11, ReturnsEarlyWhenTheTargetIsOrGoesAway) {
    X11TestWindows desktop;
    const auto gone = desktop.Create();
    desktop.Destroy(gone);
    desktop.Sync();
    // Two targets with no window behind them: one just destroyed and the handle 0.
    for (const std::uintptr_t window : {gone, std::uintptr_t{0}}) {
        const Sent sent = TimedSend(*backend, window, 101, "to nobody");
        EXPECT_EQ(sent.result, CopyDataResult::WindowGone) << window;
        EXPECT_LT(sent.took, milliseconds(1500)) << window;
    }

    // Built in place but never started, so the pending record is never read; reset on the closer
    // thread destroys the window while the send waits.
    std::optional<CopyDataReceiver> closing(std::in_place);  // never takes the record
    const std::uintptr_t target = closing->Handle();
    std::thread closer([&] {
        std::this_thread::sleep_for(milliseconds(300));
        closing.reset();
    });
    const Sent sent = TimedSend(*backend, target, 101, "to a closing window");
    closer.join();
    EXPECT_EQ(sent.result, CopyDataResult::WindowGone);
    // Far below kAmple: the send must notice the window going instead of waiting out the bound.
    EXPECT_LT(sent.took, milliseconds(2500));
}
