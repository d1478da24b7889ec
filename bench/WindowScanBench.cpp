// One look at the desktop as the plugin takes it four times a second and on every key press, on
// an X display with 100 other top-level windows below Lumetra's, bare as on a display without a
// window manager, or each in a frame as a reparenting window manager keeps them: the full scan
// (ScanAppWindow), and the sweep's look with Lumetra's window remembered (AppWindowMemory).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "bridge/AppWindow.h"
#include "platform/Desktop.h"
#include "thread/Timing.h"

namespace {

constexpr int kOtherWindows = 100;

// The desktop of both cases; false (and the benchmark skipped) when the scan does not find
// Lumetra's window.
bool MakeDesktop(benchmark::State& state, platform::Desktop& backend, X11TestWindows& desktop,
                 std::optional<LumetraWindow>& lumetra) {
    const bool framed = state.range(0) != 0;
    for (int i = 0; i < kOtherWindows; ++i) {
        const bool mapped = i % 4 != 0;  // a quarter hidden, as tool windows and trays are
        const auto window = framed ? desktop.Create(mapped, desktop.Create(mapped)) : desktop.Create(mapped);
        const std::string name = "app" + std::to_string(i);
        desktop.SetWmClass(window, name + '\0' + "App" + std::to_string(i) + '\0');
        desktop.SetNetWmName(window, "Document " + std::to_string(i) + " - " + name);
        if (framed) desktop.SetWmState(window);
    }
    // Created last, so it is the last window the scan visits.
    lumetra.emplace("Intro - Lumetra");
    if (framed) {
        desktop.Reparent(lumetra->Handle(), desktop.Create());
        desktop.SetWmState(lumetra->Handle());
    }
    desktop.Sync();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ScanAppWindow(backend).window != lumetra->Handle()) {
        if (std::chrono::steady_clock::now() > deadline) {
            state.SkipWithError("the scan does not find the Lumetra window");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void BM_ScanAppWindow(benchmark::State& state) {
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
    X11TestWindows desktop;
    std::optional<LumetraWindow> lumetra;
    if (!MakeDesktop(state, *backend, desktop, lumetra)) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScanAppWindow(*backend));
    }
}

// The look at one moment, so that the full scan every few seconds stays out: what the sweeps
// between two full scans cost.
void BM_LookWithWindowRemembered(benchmark::State& state) {
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
    X11TestWindows desktop;
    std::optional<LumetraWindow> lumetra;
    if (!MakeDesktop(state, *backend, desktop, lumetra)) return;
    AppWindowMemory memory(*backend, Timing{}.fullScan);
    const auto at = AppWindowMemory::Clock::now();
    if (memory.Look(at).window != lumetra->Handle()) {
        state.SkipWithError("the look does not find the Lumetra window");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(memory.Look(at));
    }
}
// Wall time: most of a scan is spent waiting for the X server, not on this process's CPU.
BENCHMARK(BM_ScanAppWindow)
    ->ArgName("framed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LookWithWindowRemembered)
    ->ArgName("framed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
