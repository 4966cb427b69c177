// r730-audio: the audio companion. It captures what the desktop plays, and
// every 10 ms sends the application an audio frame and a colour block over
// the session bus, while the application wants them.
//
// Usage: r730-audio [--capture] [--print]
//   --capture  capture at once instead of waiting for the application's
//              connect and capture commands
//   --print    also print the first value of each band, one frame a line
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#include <pipewire/pipewire.h>
#pragma GCC diagnostic pop

#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "audio/audio_analysis.h"
#include "audio/companion/app_bus_link.h"
#include "audio/companion/companion_control.h"
#include "audio/companion/frame_pacer.h"
#include "audio/companion/sink_monitor.h"

namespace {

constexpr std::size_t kHopFrames = kMonitorRate / 100;

struct Companion {
    pw_main_loop* loop = nullptr;
    spa_source* busSource = nullptr;
    CompanionControl control;
    bool capturing = false;
    bool print = false;
    AppBusLink* bus = nullptr;
    SinkMonitor* monitor = nullptr;
    FramePacer* pacer = nullptr;
    AudioAnalyser* analyser = nullptr;
};

uint32_t ToSpaMask(int pollEvents) {
    uint32_t mask = 0;
    if (pollEvents & POLLIN)
        mask |= SPA_IO_IN;
    if (pollEvents & POLLOUT)
        mask |= SPA_IO_OUT;
    return mask;
}

// Brings the capture in line with the commands received.
void FollowCommands(Companion& c) {
    if (c.control.TakeResetRequest()) {
        c.analyser->Reset();
        c.pacer->Reset();
    }
    if (c.control.QuitRequested()) {
        pw_main_loop_quit(c.loop);
        return;
    }
    const bool wanted = c.control.Capturing();
    if (wanted == c.capturing)
        return;
    const int r = c.monitor->SetActive(wanted);
    if (r < 0) {
        std::fprintf(stderr, "r730-audio: cannot %s the capture: %s\n", wanted ? "start" : "pause",
                     std::strerror(-r));
        return;
    }
    c.capturing = wanted;
    if (!wanted) {
        c.analyser->Reset();
        c.pacer->Reset();
    }
}

// Handles what the bus has for us, then waits for the socket again. sd-bus
// asks for no POLLIN while messages it already read wait in its queue (its
// timeout is then 0): those are handled here first, or they would wait for
// the next message to arrive.
void ServeBus(Companion& c) {
    if (c.bus->Timeout() == 0 || c.bus->Events() == 0) {
        const int r = c.bus->Process();
        if (r < 0) {
            std::fprintf(stderr, "r730-audio: the session bus failed: %s\n", std::strerror(-r));
            pw_main_loop_quit(c.loop);
            return;
        }
        FollowCommands(c);
    }
    pw_loop_update_io(pw_main_loop_get_loop(c.loop), c.busSource, ToSpaMask(c.bus->Events()));
}

void OnBusReady(void* data, int, uint32_t) {
    auto& c = *static_cast<Companion*>(data);
    const int r = c.bus->Process();
    if (r < 0) {
        std::fprintf(stderr, "r730-audio: the session bus failed: %s\n", std::strerror(-r));
        pw_main_loop_quit(c.loop);
        return;
    }
    FollowCommands(c);
    ServeBus(c);
}

void OnSignal(void* data, int) {
    pw_main_loop_quit(static_cast<Companion*>(data)->loop);
}

void EmitFrame(Companion& c, const AudioFrame& frame, double loudness) {
    const ColourBlock block = MakeColourBlock(c.control.Colour(), loudness);
    int r = c.bus->SendLevels(frame);
    if (r >= 0)
        r = c.bus->SendColour(block);
    if (r < 0)
        std::fprintf(stderr, "r730-audio: cannot send a frame: %s\n", std::strerror(-r));
    ServeBus(c);
    if (c.print) {
        for (std::size_t b = 0; b < kAudioBands; ++b)
            std::printf(b == 0 ? "%d" : " %d", frame[b * kValuesPerBand]);
        std::printf("\n");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool captureAtOnce = false;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--capture") {
            captureAtOnce = true;
        } else if (arg == "--print") {
            print = true;
        } else {
            std::fprintf(stderr, "usage: r730-audio [--capture] [--print]\n");
            return 2;
        }
    }
    pw_init(&argc, &argv);
    Companion c;
    c.print = print;
    c.loop = pw_main_loop_new(nullptr);
    if (c.loop == nullptr) {
        std::fprintf(stderr, "r730-audio: cannot create the PipeWire loop\n");
        return 1;
    }
    pw_loop* loop = pw_main_loop_get_loop(c.loop);
    pw_loop_add_signal(loop, SIGINT, &OnSignal, &c);
    pw_loop_add_signal(loop, SIGTERM, &OnSignal, &c);

    AudioAnalyser analyser(kMonitorRate);
    FramePacer pacer(
        analyser, kMonitorChannels, kHopFrames,
        [&c](const AudioFrame& frame, double loudness) { EmitFrame(c, frame, loudness); });
    AppBusLink bus({
        .command = [&c](int code, int value) { c.control.Apply(code, value); },
        .styleColour =
            [&c](std::span<const int32_t> v) {
                if (v.size() >= 3)
                    c.control.SetStyleColour({v[0], v[1], v[2]});
            },
        .applicationGone = [&c] { c.control.Apply(int(CompanionCode::kQuit), 0); },
    });
    auto monitor = std::make_unique<SinkMonitor>(
        loop, [&pacer](std::span<const float> samples) { pacer.Push(samples); });
    c.analyser = &analyser;
    c.pacer = &pacer;
    c.bus = &bus;
    c.monitor = monitor.get();

    int status = 0;
    if (bus.Open() < 0) {
        std::fprintf(stderr, "r730-audio: %s\n", bus.Error().c_str());
        status = 1;
    } else if (captureAtOnce) {
        c.control.Apply(int(CompanionCode::kConnect), 0);
        c.control.Apply(int(CompanionCode::kCapture), 0);
    }
    if (status == 0 && monitor->Open(c.control.Capturing()) < 0) {
        std::fprintf(stderr, "r730-audio: %s\n", monitor->Error().c_str());
        status = 1;
    }
    if (status == 0) {
        c.capturing = c.control.Capturing();
        c.busSource =
            pw_loop_add_io(loop, bus.Fd(), ToSpaMask(bus.Events()), false, &OnBusReady, &c);
        if (c.busSource == nullptr) {
            std::fprintf(stderr, "r730-audio: cannot watch the session bus\n");
            status = 1;
        }
    }
    if (status == 0) {
        ServeBus(c);  // what came with the name request
        pw_main_loop_run(c.loop);
    }
    // The monitor's stream belongs to the loop's context: gone before the loop.
    monitor.reset();
    pw_main_loop_destroy(c.loop);
    pw_deinit();
    return status;
}
