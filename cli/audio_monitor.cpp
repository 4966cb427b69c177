// r730ctl audio monitor: the analysis run here, on what the desktop plays.
// r730-audio sends its frames only to the running application (and ends when
// there is none), so the monitor captures and analyses by itself: it works
// with and without r730cfg, and shows what the keyboard would be handed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#include <pipewire/pipewire.h>
#pragma GCC diagnostic pop

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "audio/audio_analysis.h"
#include "audio/audio_frame_processor.h"
#include "audio/companion/frame_pacer.h"
#include "audio/companion/sink_monitor.h"

namespace {

// The longest accepted --for, 366 days in seconds. It keeps the nanosecond count below (366 ×
// 86400 × 1e9 ≈ 3.2e16) far inside long long.
constexpr double kLongestRunSeconds = 366.0 * 24 * 3600;

// Shared with the signal, timer and frame callbacks through their data pointers. outFailed tells
// the code after the loop that it stopped because output could not be written.
struct Monitor {
    pw_main_loop* loop = nullptr;
    std::FILE* out = nullptr;
    bool outFailed = false;
};

// Both SIGINT and SIGTERM only end the main loop, so pw_main_loop_run returns and the normal
// cleanup below still runs.
void Quit(void* data, int) {
    pw_main_loop_quit(static_cast<Monitor*>(data)->loop);
}

void TimeUp(void* data, uint64_t) {
    pw_main_loop_quit(static_cast<Monitor*>(data)->loop);
}

}  // namespace

// Returns 2 for a bad argument; 1 when the loop, the timer, the capture or the output fails; and 0
// otherwise.
int RunAudioMonitor(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    double seconds = 0;  // 0: until a signal
    for (int i = first; i < argc; ++i) {
        // A trailing --for with no value fails this test and is reported as an unknown argument.
        if (std::strcmp(argv[i], "--for") == 0 && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Rejects empty text, trailing characters, NaN or infinity, zero or negative values,
            // and anything over the limit. For example, "1.5" is accepted and "1.5s" is not.
            if (end == argv[i] || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
                seconds > kLongestRunSeconds) {
                std::fprintf(err, "r730ctl: audio monitor: --for needs a number of seconds\n");
                return 2;
            }
        } else {
            std::fprintf(err, "r730ctl: audio monitor: unknown argument '%s'\n", argv[i]);
            return 2;
        }
    }
    pw_init(nullptr, nullptr);
    Monitor m;
    m.out = out;
    m.loop = pw_main_loop_new(nullptr);
    if (m.loop == nullptr) {
        std::fprintf(err, "r730ctl: audio monitor: cannot create the PipeWire loop\n");
        pw_deinit();
        return 1;
    }
    pw_loop* loop = pw_main_loop_get_loop(m.loop);
    pw_loop_add_signal(loop, SIGINT, &Quit, &m);
    pw_loop_add_signal(loop, SIGTERM, &Quit, &m);
    spa_source* timer = nullptr;
    if (seconds > 0) {
        timer = pw_loop_add_timer(loop, &TimeUp, &m);
        // Converts the seconds to a relative one-shot timespec. For example, 1.5 s gives
        // 1500000000 ns, which becomes {1, 500000000}. No interval is passed, so the timer fires
        // once.
        const auto ns = static_cast<long long>(std::llround(seconds * 1e9));
        timespec value{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        if (timer == nullptr || pw_loop_update_timer(loop, timer, &value, nullptr, false) < 0) {
            std::fprintf(err, "r730ctl: audio monitor: cannot set the timer\n");
            pw_main_loop_destroy(m.loop);
            pw_deinit();
            return 1;
        }
    }
    int status = 0;
    {
        AudioAnalyser analyser(kMonitorRate);
        AudioFrameProcessor frames;
        // The frame length is a hundredth of a second of samples; for example, 48000 Hz would give
        // 480.
        FramePacer pacer(
            analyser, kMonitorChannels, kMonitorRate / 100,
            [&m, &frames](const AudioFrame& frame, double) {
                // Only frames for which ProcessAudioFrame returns true produce a line.
                if (!frames.ProcessAudioFrame(frame))
                    return;
                std::string line;
                // The levels are joined with single spaces and no leading space, for example "0 3
                // 7".
                for (uint32_t level : frames.BandLevels())
                    line += (line.empty() ? "" : " ") + std::to_string(level);
                // A failed write or flush ends the loop and makes the run return 1.
                if (std::fprintf(m.out, "%s\n", line.c_str()) < 0 || std::fflush(m.out) != 0) {
                    m.outFailed = true;
                    pw_main_loop_quit(m.loop);
                }
            });
        // Captured samples go straight into the pacer, which cuts them into frames for the
        // callback above.
        SinkMonitor monitor(loop, [&pacer](std::span<const float> s) { pacer.Push(s); });
        if (monitor.Open(true) < 0) {
            std::fprintf(err, "r730ctl: audio monitor: %s\n", monitor.Error().c_str());
            status = 1;
        } else {
            // Runs until Quit, TimeUp or an output failure calls pw_main_loop_quit.
            pw_main_loop_run(m.loop);
            if (m.outFailed)
                status = 1;
        }
    }
    pw_main_loop_destroy(m.loop);
    pw_deinit();
    return status;
}
