// One look at the desktop as the plugin takes it four times a second and on every key press:
// ScanAppWindow on an X display with 100 other top-level windows below Lumetra's, bare as on a
// display without a window manager, or each in a frame as a reparenting window manager keeps them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "bridge/AppWindow.h"

namespace {

constexpr int kOtherWindows = 100;

void BM_ScanAppWindow(benchmark::State& state) {
    const bool framed = state.range(0) != 0;
    X11TestWindows desktop;
    for (int i = 0; i < kOtherWindows; ++i) {
        const bool mapped = i % 4 != 0;  // a quarter hidden, as tool windows and trays are
        const auto window = framed ? desktop.Create(mapped, desktop.Create(mapped)) : desktop.Create(mapped);
        const std::string name = "app" + std::to_string(i);
        desktop.SetWmClass(window, name + '\0' + "App" + std::to_string(i) + '\0');
        desktop.SetNetWmName(window, "Document " + std::to_string(i) + " - " + name);
        if (framed) desktop.SetWmState(window);
    }
    // Created last, so it is the last window the scan visits.
    const LumetraWindow lumetra("Intro - Lumetra");
    if (framed) {
        desktop.Reparent(lumetra.Handle(), desktop.Create());
        desktop.SetWmState(lumetra.Handle());
    }
    desktop.Sync();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ScanAppWindow().window != lumetra.Handle()) {
        if (std::chrono::steady_clock::now() > deadline) {
            state.SkipWithError("the scan does not find the Lumetra window");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    for (auto _ : state) {
        benchmark::DoNotOptimize(ScanAppWindow());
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

}  // namespace
