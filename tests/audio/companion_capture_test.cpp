// r730-audio against a real, headless PipeWire (started by the test, with a
// null sink as the default sink) and a private session bus on which the test
// plays the application: a tone played into the sink must raise its band in
// the frames that arrive; pausing stops them; the companion ends when the
// application leaves the bus. Skipped when PipeWire, WirePlumber or
// dbus-daemon is not installed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_analysis.h"
#include "tests/cli/line_reader.h"
#include "tests/cli/run_program.h"
#include "tests/cli/running_program.h"
#include "tests/private_bus.h"

namespace {

using Clock = std::chrono::steady_clock;

// The headless PipeWire of tests/audio/headless_pipewire.sh; stops when its
// stdin closes.
class HeadlessPipeWire {
  public:
    explicit HeadlessPipeWire(const std::string& dir) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string script = R730_HEADLESS_PIPEWIRE;
        std::string folder = dir;
        char* argv[] = {script.data(), folder.data(), nullptr};
        if (posix_spawn(&pid_, script.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        outFd_ = out[0];
        LineReader lines(outFd_);
        ready_ = lines.Next(15000) == std::string("ready");
    }
    ~HeadlessPipeWire() {
        close(stdin_);
        int status = 0;
        if (pid_ > 0)
            waitpid(pid_, &status, 0);
        close(outFd_);
    }
    bool Ready() const { return ready_; }
    // 77 when the script found PipeWire or WirePlumber missing.
    bool NotInstalled() {
        if (ready_ || pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return false;
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 77;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int outFd_ = -1;
    bool ready_ = false;
};

// The application's side of the bus: takes org.r730cfg and keeps the frames
// and colour blocks that arrive, with their arrival times.
class FakeApplication {
  public:
    struct Frame {
        Clock::time_point at;
        std::vector<int32_t> values;
    };
    FakeApplication() {
        if (sd_bus_open_user(&bus_) < 0)
            return;
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("SetAudioLevels", "ai", "", &FakeApplication::OnLevels, 0),
            SD_BUS_METHOD("SetAudioColour", "ai", "", &FakeApplication::OnColour, 0),
            SD_BUS_VTABLE_END,
        };
        open_ = sd_bus_add_object_vtable(bus_, nullptr, "/org/r730cfg", "org.r730cfg.Control",
                                         vtable, this) >= 0 &&
                sd_bus_request_name(bus_, "org.r730cfg", 0) >= 0;
    }
    ~FakeApplication() { Leave(); }
    bool Open() const { return open_; }
    void Leave() {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
    }
    // Handles the bus for `ms` milliseconds.
    void Serve(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
            if (left.count() > 0)
                sd_bus_wait(bus_, uint64_t(left.count()));
        }
    }
    // Serves until `done` holds, at most `ms`; false when it never did.
    template <class Done>
    bool ServeUntil(Done done, int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!done() && Clock::now() < until)
            Serve(20);
        return done();
    }
    // Sends the companion one command and waits for its answer.
    bool Command(int code, int value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r =
            sd_bus_call_method(bus_, "org.r730cfg.Audio", "/org/r730cfg/Audio", "org.r730cfg.Audio",
                               "Command", &error, nullptr, "ii", code, value);
        sd_bus_error_free(&error);
        return r >= 0;
    }
    std::vector<Frame> levels;
    std::vector<Frame> colours;

  private:
    static int Keep(sd_bus_message* m, std::vector<Frame>& into) {
        const void* data = nullptr;
        size_t size = 0;
        if (sd_bus_message_read_array(m, 'i', &data, &size) < 0)
            return -EINVAL;
        const auto* v = static_cast<const int32_t*>(data);
        into.push_back({Clock::now(), std::vector<int32_t>(v, v + size / sizeof(int32_t))});
        return sd_bus_reply_method_return(m, "");
    }
    static int OnLevels(sd_bus_message* m, void* self, sd_bus_error*) {
        return Keep(m, static_cast<FakeApplication*>(self)->levels);
    }
    static int OnColour(sd_bus_message* m, void* self, sd_bus_error*) {
        return Keep(m, static_cast<FakeApplication*>(self)->colours);
    }
    sd_bus* bus_ = nullptr;
    bool open_ = false;
};

// A 16-bit mono WAV file of a sine.
void WriteToneWav(const std::string& path, double hz, double seconds, double amplitude) {
    const int rate = 48000;
    const auto count = uint32_t(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + count * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(count * 2);
    for (uint32_t i = 0; i < count; ++i)
        u16(uint16_t(int16_t(std::lround(amplitude * 32767 *
                                         std::sin(2 * std::numbers::pi * hz * double(i) / rate)))));
}

std::size_t BandOfHz(double hz) {
    for (std::size_t s = 0; s < kAudioBandValues; ++s)
        if (SliceFrequencies(s).highHz > hz)
            return s / kValuesPerBand;
    return kAudioBands;
}

int32_t BandPeak(const std::vector<int32_t>& frame, std::size_t band) {
    return *std::max_element(frame.begin() + long(band * kValuesPerBand),
                             frame.begin() + long((band + 1) * kValuesPerBand));
}

TEST(CompanionCapture, ToneRaisesItsBandPauseStopsFramesAndTheCompanionEndsWithTheApp) {
    PrivateBus bus;
    if (!bus.Running())
        GTEST_SKIP() << bus.Why();
    TempFolder folder;
    HeadlessPipeWire pipewire(folder.Path());
    if (!pipewire.Ready()) {
        if (pipewire.NotInstalled())
            GTEST_SKIP() << "PipeWire or WirePlumber is not installed";
        FAIL() << "the headless PipeWire did not come up";
    }
    setenv("XDG_RUNTIME_DIR", (folder.Path() + "/run").c_str(), 1);
    FakeApplication app;
    ASSERT_TRUE(app.Open());

    RunningProgram companion(R730_AUDIO, {"--capture"});
    // Silence first: the sink idles, and frames of zeros come every 10 ms or
    // so once the companion runs (its start takes seconds in a sanitizer build
    // on a busy machine).
    ASSERT_TRUE(app.ServeUntil([&] { return !app.levels.empty(); }, 20000))
        << "no frames from the companion";
    app.Serve(1000);
    ASSERT_GT(app.levels.size(), 20u) << "too few frames from the companion";
    // Each frame is its levels, then its colour: the last colour may still be
    // on its way when the serving stops.
    ASSERT_GE(app.levels.size(), app.colours.size());
    ASSERT_LE(app.levels.size(), app.colours.size() + 1);
    for (const auto& f : app.levels) {
        ASSERT_EQ(f.values.size(), kAudioFrameValues);
        EXPECT_TRUE(
            std::all_of(f.values.begin(), f.values.end(), [](int32_t v) { return v == 0; }));
    }
    const double perSecond =
        double(app.levels.size() - 1) /
        std::chrono::duration<double>(app.levels.back().at - app.levels.front().at).count();
    EXPECT_NEAR(perSecond, 100.0, 15.0);

    // A 1 kHz tone played into the default sink.
    const std::string wav = folder.File("tone.wav");
    WriteToneWav(wav, 1000, 1.0, 0.5);
    const std::size_t before = app.levels.size();
    const auto played = Clock::now();
    RunningProgram player("/usr/bin/pw-play", {wav});
    app.Serve(1500);
    const std::size_t band = BandOfHz(1000);
    std::optional<Clock::time_point> rose;
    std::size_t toneFrames = 0;
    for (std::size_t i = before; i < app.levels.size(); ++i) {
        const auto& v = app.levels[i].values;
        if (BandPeak(v, band) < 1500)
            continue;
        ++toneFrames;
        rose = rose.value_or(app.levels[i].at);
        // The tone's own band stands out over the far bands (its start and
        // end click across the spectrum, so not far below it).
        EXPECT_GT(BandPeak(v, band), BandPeak(v, 0) + 400);
        EXPECT_GT(BandPeak(v, band), BandPeak(v, 24) + 400);
    }
    ASSERT_TRUE(rose) << "the 1 kHz band never rose";
    EXPECT_GT(toneFrames, 50u);
    // Loudness lights the colour block while the tone plays (style colour 0,1,0).
    EXPECT_TRUE(std::any_of(app.colours.begin() + long(before), app.colours.end(),
                            [](const auto& c) { return c.values[1] > 0 && c.values[3] > 500; }));
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(*rose - played);
    RecordProperty("tone_to_level_ms", std::to_string(latency.count()));
    player.Wait();

    // Paused, it sends nothing; resumed, frames come again.
    ASSERT_TRUE(app.Command(2, 0));
    app.Serve(100);  // what was already on its way
    const std::size_t paused = app.levels.size();
    app.Serve(500);
    EXPECT_EQ(app.levels.size(), paused);
    ASSERT_TRUE(app.Command(1, 0));
    app.Serve(500);
    EXPECT_GT(app.levels.size(), paused + 20);

    // The application leaves the bus: the companion ends by itself.
    app.Leave();
    const ProgramRun run = companion.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A new default sink: the session manager moves the capture to its monitor,
// so a tone played into it (and into nothing else) raises its band.
TEST(CompanionCapture, FollowsTheDefaultSink) {
    PrivateBus bus;
    if (!bus.Running())
        GTEST_SKIP() << bus.Why();
    TempFolder folder;
    HeadlessPipeWire pipewire(folder.Path());
    if (!pipewire.Ready()) {
        if (pipewire.NotInstalled())
            GTEST_SKIP() << "PipeWire or WirePlumber is not installed";
        FAIL() << "the headless PipeWire did not come up";
    }
    setenv("XDG_RUNTIME_DIR", (folder.Path() + "/run").c_str(), 1);
    FakeApplication app;
    ASSERT_TRUE(app.Open());
    RunningProgram companion(R730_AUDIO, {"--capture"});
    ASSERT_TRUE(app.ServeUntil([&] { return !app.levels.empty(); }, 20000))
        << "no frames from the companion";

    ProgramRun made = RunProgram("/usr/bin/pw-cli",
                                 {"create-node", "adapter",
                                  "{ factory.name=support.null-audio-sink node.name=second-sink "
                                  "media.class=Audio/Sink audio.position=[FL FR] "
                                  "object.linger=true }"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ProgramRun chosen =
        RunProgram("/usr/bin/pw-metadata", {"-n", "default", "0", "default.configured.audio.sink",
                                            "{ \"name\": \"second-sink\" }", "Spa:String:JSON"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    app.Serve(500);  // the session manager moves the stream

    const std::string wav = folder.File("tone.wav");
    WriteToneWav(wav, 250, 1.0, 0.5);
    const std::size_t before = app.levels.size();
    RunningProgram player("/usr/bin/pw-play", {"--target", "second-sink", wav});
    app.Serve(1200);
    const std::size_t band = BandOfHz(250);
    EXPECT_TRUE(std::any_of(app.levels.begin() + long(before), app.levels.end(),
                            [band](const auto& f) { return BandPeak(f.values, band) >= 1500; }))
        << "the tone in the new default sink did not reach the frames";
    player.Wait();
}

}  // namespace
