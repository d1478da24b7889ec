#include "bridge/LumetraBridge.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "bridge/LumetraReader.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "log/PluginLog.h"

namespace {

void RemoveScriptFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// For an exchange no longer waited for: a script Lumetra has not run by now never will be.
void RemoveFilesOf(const AnswerWait& wait) {
    RemoveScriptFile(wait.scriptFile);
    RemoveAnswerFile(wait);
}

}  // namespace

LumetraBridge::LumetraBridge(platform::Desktop& desktop, std::filesystem::path pluginFolder, const Timing& timing,
                             std::filesystem::path tempFolder)
    : desktop(desktop),
      pluginFolder(std::move(pluginFolder)),
      timing(timing),
      files(std::move(tempFolder)),
      reader(std::make_unique<LumetraReader>(desktop, timing)),
      pace(timing.backgroundHandOver) {
    worker.Start([this] { Work(); });
}

LumetraBridge::~LumetraBridge() { Stop(); }

void LumetraBridge::Stop() {
    reader->Stop();
    worker.Stop();
    {
        // FinishPresses may look from another thread.
        const StoppableWorker::Lock lock = worker.Hold();
        outcomes.Drop();
    }
    // The worker is gone: its answer files that have come go too.
    for (const GivenUp& given : givenUp) RemoveFilesOf(given.wait);
    givenUp.clear();
    if (exchange) RemoveFilesOf(exchange->wait);
}

LumetraState LumetraBridge::StartReading(std::function<void(LumetraState)> onState) {
    return reader->Start(std::move(onState));
}

void LumetraBridge::Look() { reader->Look(); }

void LumetraBridge::Press(PressJob press) {
    if (press.madeAt == Clock::time_point()) press.madeAt = Clock::now();
    {
        StoppableWorker::Lock lock = worker.Hold();
        queue.AddPress(std::move(press));
    }
    worker.Wake();
}

void LumetraBridge::RequestObjectLists(std::string name, ListAnswer onAnswer, bool background) {
    {
        StoppableWorker::Lock lock = worker.Hold();
        queue.AddListWaiter({std::move(name), std::move(onAnswer), background});
    }
    worker.Wake();
}

bool LumetraBridge::FinishPresses(std::chrono::milliseconds bound) {
    StoppableWorker::Lock lock = worker.Hold();
    idleChanged.wait_for(lock, bound, [&] {
        return worker.Stopped(lock) || (!busy && !queue.HasPresses() && outcomes.Empty());
    });
    return !queue.HasPresses() && outcomes.Empty() && (!busy || worker.Stopped(lock));
}

bool LumetraBridge::Idle() {
    StoppableWorker::Lock lock = worker.Hold();
    return IdleLocked();
}

bool LumetraBridge::IdleLocked() const {
    return !busy && !exchange && !queue.HasPresses() && !queue.HasListWaiters() && outcomes.Empty();
}

bool LumetraBridge::WaitIdle(std::chrono::milliseconds bound) {
    const Clock::time_point until = Clock::now() + bound;
    {
        StoppableWorker::Lock lock = worker.Hold();
        if (!idleChanged.wait_until(lock, until, [&] { return IdleLocked() || worker.Stopped(lock); })) return false;
    }
    // The worker hands answers to the reader before it goes idle.
    return reader->WaitIdle(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
}

void LumetraBridge::Work() {
    StoppableWorker::Lock lock = worker.Hold();
    busy = true;
    lock.unlock();
    // What an earlier run left behind, before this one writes anything.
    if (const int removed = files.RemoveLeftovers(timing.leftoverAge)) {
        plugin_log::Info("removed " + std::to_string(removed) + " script files left over in the temporary folder");
    }
    lock.lock();
    busy = false;
    while (!worker.Stopped(lock)) {
        TellOutcomes(lock);
        const Clock::time_point now = Clock::now();
        // The answer is looked for between presses, never ahead of one.
        if (exchange && !queue.HasPresses()) {
            busy = true;
            lock.unlock();
            std::optional<nlohmann::json> answer = LookForAnswer(exchange->wait, now);
            bool late = false;
            // An exchange given up may still be answered: that answer is as good for whoever
            // waits now.
            if (!answer || answer->is_null()) {
                if (std::optional<nlohmann::json> lateAnswer = TakeLateAnswer(now)) {
                    late = true;
                    answer = std::move(lateAnswer);
                }
            }
            lock.lock();
            busy = false;
            if (answer) {
                std::vector<ListWaiter> waiters = std::move(exchange->waiters);
                // Given up or served by another's answer: its own answer file is removed when it
                // comes.
                if (late || answer->is_null()) givenUp.push_back({exchange->wait, now + timing.leftoverAge});
                exchange.reset();
                busy = true;
                lock.unlock();
                Answer(waiters, Delivery::Taken, *answer);
                lock.lock();
                busy = false;
                continue;
            }
        }

        WorkQueue::Step step = queue.Next(now, timing.pressBound, exchange.has_value());
        if (step.kind == WorkQueue::Step::Nothing) {
            if (IdleLocked()) idleChanged.notify_all();
            if (exchange || !outcomes.Empty()) {
                worker.WaitUntil(lock, Clock::now() + timing.answerPoll, [&] { return queue.HasPresses(); });
            } else if (!givenUp.empty()) {
                // Nobody waits for a list: an answer that comes for an exchange given up is only
                // removed, and looked for less often.
                worker.WaitUntil(lock, Clock::now() + timing.answerPoll * 20,
                                 [&] { return queue.HasPresses() || queue.HasListWaiters(); });
                if (!worker.Stopped(lock) && !queue.HasPresses() && !queue.HasListWaiters()) {
                    busy = true;
                    lock.unlock();
                    TakeLateAnswer(Clock::now());
                    lock.lock();
                    busy = false;
                }
            } else {
                worker.Wait(lock, [&] { return queue.HasPresses() || queue.HasListWaiters(); });
            }
            continue;
        }

        busy = true;
        lock.unlock();
        if (step.kind == WorkQueue::Step::StartExchange) {
            std::optional<Exchange> started = StartExchange(std::move(step.waiters));
            lock.lock();
            exchange = std::move(started);
        } else {
            const HandedOver handedOver =
                step.kind == WorkQueue::Step::Press ? HandOver(step.press) : HandedOver{Delivery::TooLate, {}, {}};
            lock.lock();
            // Told between steps once Lumetra has run it, so that the wait holds up no later press.
            if (handedOver.delivery == Delivery::Taken) {
                outcomes.AddAnnounced(std::move(step.press), handedOver.scriptFile, handedOver.runBy);
            } else {
                outcomes.AddKnown(std::move(step.press), handedOver.delivery);
            }
        }
        busy = false;
        idleChanged.notify_all();
    }
    // The outcome of a hand-over finished while stopping is still told.
    TellOutcomes(lock);
    idleChanged.notify_all();
}

void LumetraBridge::TellOutcomes(StoppableWorker::Lock& lock) {
    std::vector<PressOutcomes::Outcome> known = outcomes.TakeKnown(Clock::now());
    if (known.empty()) return;
    busy = true;
    lock.unlock();
    for (PressOutcomes::Outcome& outcome : known) {
        try {
            if (outcome.press.onDone) outcome.press.onDone(outcome.delivery);
        } catch (const std::exception& error) {
            // The next press goes on regardless.
            plugin_log::Warning(std::string("a press's outcome was not handled: ") + error.what());
        } catch (...) {
            plugin_log::Warning("a press's outcome was not handled: unknown exception");
        }
    }
    lock.lock();
    busy = false;
    idleChanged.notify_all();
}

LumetraBridge::HandedOver LumetraBridge::HandOver(const PressJob& press) {
    if (press.window == 0) return {Delivery::NoLumetra, {}, {}};
    std::optional<std::filesystem::path> scriptFile;
    try {
        const std::string script =
            ReplacePlaceholders(LoadScriptTemplate(pluginFolder, press.templateName), press.values);
        if (script.empty()) return {Delivery::NoScript, {}, {}};
        scriptFile = files.Write(script);
        if (!scriptFile) return {Delivery::NotWritten, {}, {}};
        // Whatever the press has left of its bound, counted once the file is written (that may
        // take a while): it must not be taken after it has alerted.
        const auto bound = press.bound.count() > 0 ? press.bound : timing.pressBound;
        const Clock::time_point end = press.madeAt + bound;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left <= std::chrono::milliseconds(0)) {
            RemoveScriptFile(*scriptFile);
            return {Delivery::TooLate, {}, {}};
        }
        const Clock::time_point began = Clock::now();
        const Delivery delivery = AnnounceScriptFile(desktop, press.window, *scriptFile, left);
        pace.Note(began, Clock::now(), delivery);
        if (delivery != Delivery::Taken) return {delivery, {}, {}};
        return {Delivery::Taken, *scriptFile, std::min(Clock::now() + timing.scriptTaken, end)};
    } catch (const std::exception& error) {
        // No temporary folder, say: the press could not reach Lumetra, and the key will say so.
        if (scriptFile) RemoveScriptFile(*scriptFile);
        plugin_log::Warning(std::string("press not handed over: ") + error.what());
        return {Delivery::NotWritten, {}, {}};
    }
}

std::optional<nlohmann::json> LumetraBridge::TakeLateAnswer(Clock::time_point now) {
    std::optional<nlohmann::json> found;
    for (auto it = givenUp.begin(); it != givenUp.end();) {
        std::optional<nlohmann::json> answer = ::TakeLateAnswer(it->wait);
        if (answer || now >= it->forgetAt) {
            if (!answer) RemoveFilesOf(it->wait);
            it = givenUp.erase(it);
        } else {
            ++it;
        }
        if (answer && !answer->is_null() && !found) found = std::move(answer);
    }
    return found;
}

std::optional<LumetraBridge::Exchange> LumetraBridge::StartExchange(std::vector<ListWaiter> waiters) {
    // No answer file outlives its exchange: what came for one given up goes now, and so does the
    // script of one forgotten.
    bool scriptHeld = false;
    for (auto it = givenUp.begin(); it != givenUp.end();) {
        RemoveAnswerFile(it->wait);
        std::error_code error;
        const bool mayStillCome = std::filesystem::exists(it->wait.scriptFile, error);
        if (mayStillCome && Clock::now() < it->forgetAt) {
            scriptHeld = true;
            ++it;
        } else {
            RemoveScriptFile(it->wait.scriptFile);
            it = givenUp.erase(it);
        }
    }
    const bool onlyBackground =
        std::all_of(waiters.begin(), waiters.end(), [](const ListWaiter& waiter) { return waiter.background; });
    if (onlyBackground && (scriptHeld || pace.Slow())) {
        Answer(waiters, Delivery::Taken, nullptr);
        return std::nullopt;
    }
    Delivery delivery = Delivery::NoLumetra;
    try {
        const platform::WindowHandle window = reader->Window();
        std::string script = LoadScriptTemplate(pluginFolder, kGetObjectsTemplate);
        if (window == 0) {
            delivery = Delivery::NoLumetra;
        } else if (script.empty()) {
            delivery = Delivery::NoScript;
        } else {
            const std::filesystem::path outputFile = PrepareOutputFile(files, script, "OUTPUT_FILE");
            const std::optional<std::filesystem::path> scriptFile = files.Write(script, &outputFile);
            const Clock::time_point began = Clock::now();
            delivery = scriptFile ? AnnounceScriptFile(desktop, window, *scriptFile,
                                                       onlyBackground ? timing.backgroundHandOver : timing.listHandOver)
                                  : Delivery::NotWritten;
            pace.Note(began, Clock::now(), delivery);
            if (delivery == Delivery::Taken) {
                return Exchange{{*scriptFile, outputFile, Clock::now() + timing.answerWait}, std::move(waiters)};
            }
        }
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("object list script not written: ") + error.what());
        delivery = Delivery::NotWritten;
    }
    if (delivery != Delivery::NoLumetra) {
        plugin_log::Warning(std::string("object list script not delivered: ") + DescribeDelivery(delivery));
    }
    Answer(waiters, delivery, nullptr);
    return std::nullopt;
}

void LumetraBridge::Answer(std::vector<ListWaiter>& waiters, Delivery delivery, const nlohmann::json& answer) {
    // The lists go into Lumetra's state before any waiter hears of them.
    if (!answer.is_null()) reader->RememberLists(answer);
    for (ListWaiter& waiter : waiters) {
        // Should one waiter fail, the others are still answered.
        try {
            waiter.onAnswer(delivery, answer);
        } catch (const std::exception& error) {
            plugin_log::Warning(std::string("an object-list answer was not handled: ") + error.what());
        } catch (...) {
            plugin_log::Warning("an object-list answer was not handled: unknown exception");
        }
    }
}
