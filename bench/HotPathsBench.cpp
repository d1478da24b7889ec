// The plugin's own work per message and per sweep, without sockets, windows or timers: what an
// inbound event costs from text to call, what a title sweep costs to read, and what each
// outbound message costs to build.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bridge/AppWindow.h"
#include "bridge/ScriptTemplate.h"
#include "plugin/KeyTitle.h"
#include "streamdeck/EventDispatch.h"
#include "streamdeck/OutboundMessages.h"

namespace {

// Takes each call and does nothing with it, so that only the dispatch is measured.
class CountingPlugin : public ESDBasePlugin {
public:
    void KeyDown(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override { ++calls; }
    void KeyUp(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override { ++calls; }
    void WillAppear(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override {
        ++calls;
    }
    void WillDisappear(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override {
        ++calls;
    }
    void DeviceDidConnect(const std::string&, const nlohmann::json&) override { ++calls; }
    void DeviceDidDisconnect(const std::string&) override { ++calls; }
    void PropertyInspectorDidAppear(const std::string&, const std::string&, const std::string&) override { ++calls; }
    void PropertyInspectorDidDisappear(const std::string&, const std::string&, const std::string&) override {
        ++calls;
    }
    void DidReceiveSettings(const std::string&, const std::string&, const nlohmann::json&,
                            const std::string&) override {
        ++calls;
    }
    void SendToPlugin(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override {
        ++calls;
    }
    void DialRotate(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override {
        ++calls;
    }
    void DialDown(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override { ++calls; }
    void DialUp(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override { ++calls; }
    void TouchTap(const std::string&, const std::string&, const nlohmann::json&, const std::string&) override { ++calls; }
    long calls = 0;
};

// The title parser and the key titles echo every piece to standard output, as the plugin does
// into the Stream Deck application's pipe; here it goes to /dev/null while the loop runs.
class StdoutToNull {
public:
    // Flushing first sends anything already buffered to the real standard output before descriptor
    // 1 is pointed at /dev/null.
    StdoutToNull() {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        // After dup2, descriptor 1 refers to /dev/null, so every write through stdout lands there
        // until the destructor puts the saved descriptor back.
        dup2(null, STDOUT_FILENO);
        // The extra descriptor can be closed because descriptor 1 now keeps /dev/null open on its
        // own.
        close(null);
    }
    ~StdoutToNull() {
        // Output buffered during the loop is flushed while it still goes to /dev/null, so none of
        // it reaches the restored stdout later.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    // This holds a duplicate of the original standard output, taken before redirection and closed
    // once restored.
    int saved;
};

const std::string kContext = "9F3A0C2D4B5E6F708192A3B4C5D6E7F8";
const std::string kDevice = "4C6E1B0A9D8F7E6D5C4B3A2918273645";

const std::string kKeyDown =
    R"({"action":"com.korvane.lumetra.scene","context":")" + kContext + R"(","device":")" + kDevice +
    R"(","event":"keyDown","payload":{"controller":"Keypad","coordinates":{"column":1,"row":0},)"
    R"("isInMultiAction":false,"settings":{"lm_object_name":"Main Stage"},"state":0}})";
const std::string kDeviceDidConnect =
    R"({"device":")" + kDevice +
    R"(","deviceInfo":{"name":"Stream Deck","size":{"columns":5,"rows":3},"type":0},"event":"deviceDidConnect"})";

// Each iteration feeds the same text to DispatchEvent, so the time covers parsing the message and
// choosing the operation on the plugin, whose overrides only count.
void BM_DispatchEvent(benchmark::State& state, const std::string& message) {
    CountingPlugin plugin;
    for (auto _ : state) DispatchEvent(plugin, message);
    // Reading the count after the loop keeps the calls from being treated as unused and optimized
    // out of the timed loop.
    benchmark::DoNotOptimize(plugin.calls);
    // This reports throughput in bytes, iterations times message length; for example, a 300-byte
    // message run 1000 times counts as 300000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}
// The two cases differ in shape: keyDown carries an action, a context and a nested payload with
// settings, while deviceDidConnect has only a device and its info.
BENCHMARK_CAPTURE(BM_DispatchEvent, keyDown, kKeyDown);
BENCHMARK_CAPTURE(BM_DispatchEvent, deviceDidConnect, kDeviceDidConnect);

void BM_ParseAppTitle(benchmark::State& state, const std::string& title) {
    // The redirection lasts for the whole function, including every iteration, and ends when it
    // returns, before the library prints its report.
    StdoutToNull quiet;
    for (auto _ : state) {
        // A default-built AppWindowInfo each iteration makes every parse start from the same state
        // instead of from the previous result.
        AppWindowInfo info;
        benchmark::DoNotOptimize(ParseAppTitle(title, info));
    }
}
BENCHMARK_CAPTURE(BM_ParseAppTitle, no_outputs, std::string("Intro - Lumetra"));
// One title has no bracketed list; the other lists three names separated by '|', so the timing
// includes splitting and trimming the list.
BENCHMARK_CAPTURE(BM_ParseAppTitle, three_outputs, std::string("Main Stage - Lumetra [Stream|Recording|Virtual Camera]"));

void BM_FormatKeyTitle(benchmark::State& state, const std::string& name) {
    StdoutToNull quiet;
    for (auto _ : state) benchmark::DoNotOptimize(FormatKeyTitle(name));
}
BENCHMARK_CAPTURE(BM_FormatKeyTitle, one_line, std::string("Scene 2"));
BENCHMARK_CAPTURE(BM_FormatKeyTitle, three_words, std::string("Main Stage Left"));

// The script and values arrive by reference from the capture, so building them stays outside the
// timed loop.
void BM_ReplacePlaceholders(benchmark::State& state, const std::string& script, const Placeholders& values) {
    for (auto _ : state) benchmark::DoNotOptimize(ReplacePlaceholders(script, values));
}
BENCHMARK_CAPTURE(BM_ReplacePlaceholders, toggle_output,
                  std::string("-- Turns the named output on or off.\n"
                              "lumetra.set_output(\"OBJECT_NAME\", \"ENABLED_STATE\" == \"true\")\n"),
                  Placeholders{{"OBJECT_NAME", "Virtual Camera"}, {"ENABLED_STATE", "true"}});
// The value holds a quote, a backslash, a line feed and non-ASCII bytes, unlike the plain value of
// the case above.
BENCHMARK_CAPTURE(BM_ReplacePlaceholders, quotes_and_line_breaks,
                  std::string("lumetra.switch_scene(\"OBJECT_NAME\")\n"),
                  Placeholders{{"OBJECT_NAME", "Say \"hi\"\\\nthen \xC3\xA9"}});

void BM_SetStateMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SetStateMessage(1, kContext));
}
BENCHMARK(BM_SetStateMessage);

void BM_SetTitleMessage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SetTitleMessage("Main\nStage", kContext));
}
BENCHMARK(BM_SetTitleMessage);

void BM_OptionsMessage(benchmark::State& state) {
    // The payload is built once before the loop, so only building the outbound message is timed.
    const nlohmann::json payload = {
        {"options", {"Intro", "Scene 2", "Main Stage", "Outro", "Pause", "Interview", "Game", "Credits"}}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendToPropertyInspectorMessage("com.korvane.lumetra.scene", kContext, payload));
    }
}
BENCHMARK(BM_OptionsMessage);

}  // namespace

// BENCHMARK_MAIN provides main, which runs every benchmark registered above with the library's
// command-line options.
BENCHMARK_MAIN();
