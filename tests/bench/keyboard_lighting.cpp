// Measures the keyboard's lighting: the CPU its lighting thread takes per
// effect class with the page shown and hidden, and the live stream against the
// simulated keyboard with realistic report timing (delivered frames a second,
// share of frames never sent, time from a colour change to the keyboard's
// memory, the longest call the UI thread makes into it while streaming).
//   keyboard_lighting [SECONDS_PER_CPU_RUN] [STREAM_SECONDS]
// Prints "result KEY VALUE" lines.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "devices/device_kind.h"
#include "devices/zentrel_keyboard_device.h"
#include "link/result_codes.h"
#include "sim/sim_device.h"

namespace {

using Clock = std::chrono::steady_clock;

// A device view whose only behaviour is its answer to WantsFrames, fixed when it is built. This
// lets one run compare the lighting thread's cost with the page shown and with it hidden.
class BenchView : public DeviceView {
  public:
    explicit BenchView(bool shown) : shown_(shown) {}
    bool WantsFrames() const override { return shown_; }

  private:
    const bool shown_;
};

// Adds the user and system CPU time of the whole process from getrusage, so every thread is
// counted and not only the lighting thread. If getrusage fails, the benchmark ends with exit code
// 1 instead of printing a wrong figure.
double CpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror("getrusage");
        std::exit(1);
    }
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs each of the eight effect classes twice, first with the view shown and then hidden, giving
// sixteen result lines. Each run builds a fresh keyboard, runs its lighting thread for `seconds`
// and prints the CPU used as a percentage of one core. For example, 0.6 s of CPU over 20 s prints
// 3.0000.
void MeasureCpu(int seconds) {
    struct Class {
        const char* name;
        uint8_t effect;
    } classes[] = {{"static", 6}, {"wave", 1},  {"ripple", 8}, {"twinkle", 22},
                   {"sweep", 21}, {"show", 14}, {"music", 29}, {"breathing", 5}};
    for (bool shown : {true, false}) {
        for (const Class& c : classes) {
            BenchView view(shown);
            CZentrelKeyboardDevice keyboard;
            SetUpDevice(keyboard, RowOf(DeviceKind::Keyboard));
            keyboard.SetView(&view);
            LightInfo light;
            light.selectItem = c.effect;
            light.light = 4;
            light.speed = 4;  // fastest
            light.multiColor = 1;
            keyboard.SetLightInfo(light);
            keyboard.CommandLink().SetOpened(true);  // no interface: nothing is streamed
            // The first reading is taken after all set-up, so building and configuring the
            // keyboard is not counted. Anything else the process's threads do during the sleep is
            // counted.
            const double before = CpuSeconds();
            keyboard.StartLightingThread();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            keyboard.StopLightingThread();
            const double used = CpuSeconds() - before;
            std::printf("result cpu_%s_%s_percent %.4f\n", c.name, shown ? "shown" : "hidden",
                        100.0 * used / seconds);
            // Detaches the view before the loop body ends, so the keyboard holds no pointer to it
            // when both are destroyed.
            keyboard.SetView(nullptr);
        }
    }
}

// Plugs in a simulated keyboard with realistic report timing, opens its command interface and
// reads the keyboard. It then streams effect 29 with band levels fed every 10 ms for `seconds`.
// Next it switches to effect 30 and times 40 colour changes until each appears in the simulated
// firmware's memory. Any set-up failure exits with code 1.
void MeasureStream(int seconds) {
    SimulatedDevice sim(SimKind::Keyboard, SimOptions{});
    sim.SetRealisticTiming(true);
    if (!sim.PlugCable()) {
        std::fprintf(stderr, "the simulated keyboard did not plug in\n");
        std::exit(1);
    }
    BenchView view(false);  // the page hidden: the stream alone asks for frames
    CZentrelKeyboardDevice keyboard;
    SetUpDevice(keyboard, RowOf(DeviceKind::Keyboard));
    keyboard.LoadLibraries();
    keyboard.SetView(&view);
    DeviceLink& link = keyboard.CommandLink();
    {
        // The interface is opened while the link's I/O lock is held; the lock is released at the
        // closing brace, before SetOpened and SetConnection.
        std::lock_guard io(link.IoLock());
        if (!link.WiredInterface().Open(sim.Cable().CommandPath(), true, true, true, false)) {
            std::fprintf(stderr, "cannot open the simulated keyboard\n");
            std::exit(1);
        }
    }
    link.SetOpened(true);
    link.SetConnection(kConnectionCable);
    // Any result other than kResultOk ends the run, so the light state taken next always comes
    // from a keyboard that answered.
    if (keyboard.ReadKeyboard() != kResultOk) {
        std::fprintf(stderr, "the simulated keyboard could not be read\n");
        std::exit(1);
    }
    LightInfo light = keyboard.LightState();
    light.selectItem = 29;
    light.light = 4;
    keyboard.SetLightInfo(light);
    AudioLightInfo audio;
    audio.audioMode = 0;
    audio.sevenColorFlags = 1;
    keyboard.SetAudioLight(audio);
    keyboard.SetLightControl(true);
    keyboard.WakeLightingThread();

    // Music for `seconds`: the UI thread delivers band values every 10 ms.
    double longestUiMs = 0;
    // Counters are snapshotted before and after the music loop, so only frames counted during that
    // loop enter the two stream results.
    const StreamCounters start = keyboard.StreamStats();
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    int32_t bands[25];
    unsigned tick = 0;
    while (Clock::now() < end) {
        for (int b = 0; b < 25; ++b)
            bands[b] = static_cast<int32_t>((tick * 37 + static_cast<unsigned>(b) * 111) % 2000);
        const auto t0 = Clock::now();
        keyboard.SetAudioLevels(bands, 25);
        // Only the time inside SetAudioLevels is measured, not the sleep. The largest time over
        // all calls, including the colour calls below, becomes ui_longest_call_ms.
        longestUiMs = std::max(
            longestUiMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        ++tick;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const StreamCounters music = keyboard.StreamStats();
    const double sent = double(music.sent - start.sent);
    const double offered = double(music.offered - start.offered);
    const double unchanged = double(music.unchanged - start.unchanged);
    std::printf("result stream_frames_per_second %.1f\n", sent / seconds);
    // Frames that were offered but neither sent nor skipped as unchanged count as dropped. For
    // example, 1000 offered, 900 sent and 60 unchanged gives 0.040. With nothing offered the share
    // prints as 0.
    std::printf("result stream_dropped_share %.3f\n",
                offered > 0 ? (offered - sent - unchanged) / offered : 0.0);

    // Colour block: from SetAudioColour to the keyboard's memory.
    light.selectItem = 30;
    keyboard.SetLightInfo(light);
    std::vector<double> latencies;
    for (int i = 0; i < 40; ++i) {
        const int32_t colour[6] = {i * 5 + 10, 255 - i * 5, 77, 0, 0, 0};
        const auto t0 = Clock::now();
        keyboard.SetAudioColour(colour, 6);
        longestUiMs = std::max(
            longestUiMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // The expected image is taken from the keyboard's frame right after the colour call. The
        // loop then polls the simulated memory every 200 us until the leading bytes of the light
        // frame match it, and ends the run after 2 s.
        const LightImage want = keyboard.StreamImage(*keyboard.Frame());
        for (;;) {
            const SimMemory m = sim.Firmware().Memory();
            if (std::equal(want.begin(), want.end(), m.lightFrame.begin()))
                break;
            if (Clock::now() - t0 > std::chrono::seconds(2)) {
                std::fprintf(stderr, "the colour did not reach the keyboard\n");
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::sort(latencies.begin(), latencies.end());
    // With 40 samples, index 20 is the 21st smallest value, taken as the median; back() is the
    // largest after sorting.
    std::printf("result colour_to_memory_median_ms %.1f\n", latencies[latencies.size() / 2]);
    std::printf("result colour_to_memory_max_ms %.1f\n", latencies.back());
    std::printf("result ui_longest_call_ms %.3f\n", longestUiMs);
    keyboard.SetView(nullptr);
}

}  // namespace

// The arguments default to 20 and 10 seconds. atoi gives 0 for a non-number, and a zero or
// negative value skips that measurement entirely.
int main(int argc, char** argv) {
    const int cpuSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int streamSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (cpuSeconds > 0)
        MeasureCpu(cpuSeconds);
    if (streamSeconds > 0)
        MeasureStream(streamSeconds);
    return 0;
}
