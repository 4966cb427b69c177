// The equaliser filter against a real PipeWire daemon started by the test in
// a private runtime folder, with a null sink standing in for the headset's.
// Skipped when PipeWire is not installed.
#include "audio/pipewire_filters.h"

#include "tied_child.h"

#include "audio/linux_headset_audio.h"
#include "devices/headset_sound.h"
#include "profiles/data_folders.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Absolute paths, each probed with access() so a test skips when the program is missing, and also
// used to run it.
const char* const kDaemon = "/usr/bin/pipewire";
const char* const kDump = "/usr/bin/pw-dump";
const char* const kSessionManager = "/usr/bin/wireplumber";

// Runs a private pipewire, and on request wireplumber, out of a fresh folder under /tmp. Start
// must come first: it makes root_ and sets the environment that the session manager and every
// later client in this process inherit. The destructor stops the session manager before the
// daemon, waits for each, then deletes the folder.
class PipeWireDaemon {
  public:
    bool Start(std::string& error) {
        char folder[] = "/tmp/r730-pw-XXXXXX";
        if (!mkdtemp(folder)) {
            error = "no temporary folder";
            return false;
        }
        root_ = folder;
        const std::string dropIns = root_ + "/config/pipewire/pipewire.conf.d";
        std::string made;
        for (const char* part :
             {"/config", "/config/pipewire", "/config/pipewire/pipewire.conf.d", "/run"})
            mkdir((root_ + part).c_str(), 0700);
        // The drop-in adds two null nodes at start-up: a stereo sink named test_headset_sink and a
        // mono virtual source named test_headset_source, which play the headset's sink and source
        // in these tests.
        std::ofstream(dropIns + "/10-null-sink.conf")
            << "context.objects = [ { factory = adapter args = { factory.name = "
               "support.null-audio-sink node.name = \"test_headset_sink\" media.class = "
               "Audio/Sink audio.position = [ FL FR ] monitor.channel-volumes = true } } "
               "{ factory = adapter args = { factory.name = support.null-audio-sink node.name = "
               "\"test_headset_source\" media.class = Audio/Source/Virtual audio.position = [ "
               "MONO ] } } ]\n";
        // Set in this process, so the daemon started next and every later client here (the
        // filters, pw-dump, pw-play, pw-record) use the private runtime and config folders.
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("PIPEWIRE_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        setenv("PIPEWIRE_DEBUG", "0", 1);
        pid_ = StartTiedChild({kDaemon}, root_ + "/pipewire.log");
        if (pid_ < 0) {
            error = "pipewire did not start";
            return false;
        }
        // Polls up to 300 times 10 ms apart, about 3 s, for the pipewire-0 socket in the runtime
        // folder; its appearance is taken as the daemon being ready.
        for (int i = 0; i < 300; ++i) {
            if (access((root_ + "/run/pipewire-0").c_str(), F_OK) == 0)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        error = "pipewire made no socket";
        return false;
    }
    // Each child gets SIGTERM and is waited for, the session manager before the daemon; a pid of
    // -1 means that child never started.
    ~PipeWireDaemon() {
        if (sessionPid_ > 0) {
            kill(sessionPid_, SIGTERM);
            int status = 0;
            waitpid(sessionPid_, &status, 0);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
    }

    // A session manager (it links streams to their targets), without D-Bus:
    // the device monitors and the portal access are switched off.
    bool StartSessionManager(std::string& error) {
        // Lives under the XDG_CONFIG_HOME that Start set, so Start must have run first.
        const std::string config = root_ + "/config/wireplumber";
        mkdir(config.c_str(), 0700);
        mkdir((config + "/main.lua.d").c_str(), 0700);
        mkdir((config + "/bluetooth.lua.d").c_str(), 0700);
        std::ofstream(config + "/main.lua.d/60-test.lua")
            << "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
               "libcamera_monitor.enabled = false\n"
               "default_access.properties[\"enable-flatpak-portal\"] = false\n";
        std::ofstream(config + "/bluetooth.lua.d/60-test.lua") << "bluez_monitor.enabled = false\n";
        sessionPid_ = StartTiedChild({kSessionManager}, root_ + "/wireplumber.log");
        if (sessionPid_ < 0) {
            error = "wireplumber did not start";
            return false;
        }
        std::this_thread::sleep_for(1s);  // it has no readiness signal of its own
        return true;
    }
    const std::string& Root() const { return root_; }

  private:
    pid_t pid_ = -1;
    pid_t sessionPid_ = -1;
    std::string root_;
};

// Writes a 16-bit stereo PCM WAV at 48 kHz with the same sample in both channels. Each frame is 4
// bytes, so one second gives 48000 frames, 192000 data bytes, a RIFF size of 36 + 192000 and a
// byte rate of 192000.
void WriteTone(const std::string& path, double hz, int seconds) {
    const uint32_t rate = 48000, frames = rate * static_cast<uint32_t>(seconds);
    const uint32_t bytes = frames * 4;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(rate);
    u32(rate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // A peak of 6000 out of 32767 is about -15 dB of full scale, so even a +6 dB boost (12000)
        // stays below clipping.
        const auto v = static_cast<int16_t>(6000 * std::sin(2 * M_PI * hz * i / rate));
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v));
    }
}

// The loudest 100 ms (RMS of the left channel) of a 16-bit stereo WAV file.
double LoudestRms(const std::string& path) {
    // Reads the whole file and walks the chunks from byte 12, just past RIFF, its size and WAVE,
    // reading each chunk's 4-byte size in host order until the data chunk; with no data chunk it
    // returns 0.
    std::ifstream f(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t at = 12;
    while (at + 8 <= data.size() && data.compare(at, 4, "data") != 0) {
        uint32_t size = 0;
        std::memcpy(&size, data.data() + at + 4, 4);
        at += 8 + size;
    }
    if (at + 8 > data.size())
        return 0;
    at += 8;
    // Frames are 4 bytes (two 16-bit channels), of which only the first two, the left channel, are
    // summed; windows are 4800 frames, 100 ms at 48 kHz, stepped by half a window. A one-second
    // recording of 48000 frames gives windows starting at 0, 2400, ... 43200, nineteen in all.
    const size_t frames = (data.size() - at) / 4, window = 4800;
    double best = 0;
    for (size_t start = 0; start + window <= frames; start += window / 2) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            int16_t v = 0;
            std::memcpy(&v, data.data() + at + 4 * i, 2);
            sum += static_cast<double>(v) * v;
        }
        best = std::max(best, std::sqrt(sum / window));
    }
    return best;
}

// Plays `tone` into the sink named `target` while recording the monitor of
// the null sink; the loudest level recorded.
double LevelThrough(const std::string& root, const std::string& tone, const char* target) {
    // Deletes any earlier recording first so a failed run reads no stale level; returns -1 when
    // pw-record cannot be started.
    const std::string recording = root + "/recording.wav";
    std::remove(recording.c_str());
    const std::string log = root + "/players.log";
    // stream.capture.sink makes pw-record take the sink's monitor rather than a source, so it
    // records whatever reaches test_headset_sink.
    const pid_t recorder =
        StartTiedChild({"/usr/bin/pw-record", "--target", "test_headset_sink", "-P",
                        "{ stream.capture.sink = true }", "--rate", "48000", "--channels", "2",
                        "--format", "s16", recording},
                       log);
    if (recorder < 0)
        return -1;
    // The recorder gets 400 ms to connect before the player starts, and 300 ms after the player
    // exits lets the tail arrive before SIGINT stops the recording; the recorder is waited for
    // before the file is read.
    std::this_thread::sleep_for(400ms);
    int status = 0;
    const pid_t player = StartTiedChild({"/usr/bin/pw-play", "--target", target, tone}, log);
    if (player > 0)
        waitpid(player, &status, 0);
    std::this_thread::sleep_for(300ms);
    kill(recorder, SIGINT);
    waitpid(recorder, &status, 0);
    return LoudestRms(recording);
}

// A node's Props as `pw-dump` shows them: "eq_band_N:Gain" → value.
std::map<std::string, double> NodeProps(const std::string& nodeName) {
    // Runs pw-dump, reads all its output and parses it as a JSON array. For each object whose
    // node.name matches, every Props entry's params list is read as name, value pairs, and numeric
    // values are kept: ["eq_band_1:Gain", 2] gives props["eq_band_1:Gain"] = 2. A lone last entry
    // is skipped by the i + 1 bound, and a later pair overwrites an earlier one. The map is empty
    // when pw-dump fails, its output does not parse or no node matches, which the tests read as
    // the filter being gone.
    std::map<std::string, double> props;
    FILE* dump = popen(kDump, "r");
    if (!dump)
        return props;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, dump)) > 0;)
        text.append(buffer, n);
    pclose(dump);
    Json::Value objects;
    Json::Reader reader;
    if (!reader.parse(text, objects) || !objects.isArray())
        return props;
    for (const Json::Value& o : objects) {
        if (o["info"]["props"]["node.name"].asString() != nodeName)
            continue;
        for (const Json::Value& p : o["info"]["params"]["Props"]) {
            const Json::Value& list = p["params"];
            for (Json::ArrayIndex i = 0; i + 1 < list.size(); i += 2)
                if (list[i].isString() && list[i + 1].isNumeric())
                    props[list[i].asString()] = list[i + 1].asDouble();
        }
    }
    return props;
}

// Band names are 1-based: the first gain passed to LoadEqualiser or SetGains appears as
// eq_band_1:Gain.
std::map<std::string, double> EqualiserProps() {
    return NodeProps(kEqualiserNodeName);
}

// Polls up to 200 times 10 ms apart, about 2 s, then checks once more so a condition that turns
// true during the last sleep still counts.
template <typename F>
bool WaitFor(F done) {
    for (int i = 0; i < 200; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(PipeWireEqualiser, LoadsTenBandsAndChangesGainsAtRunTime) {
    // pw-dump is needed too, since every check reads the node's props through it.
    if (access(kDaemon, X_OK) != 0 || access(kDump, X_OK) != 0)
        GTEST_SKIP() << "PipeWire is not installed";
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    {
        // The filters live in an inner block so they are destroyed while the daemon still runs.
        PipeWireFilters filters;
        ASSERT_TRUE(filters.Connected());
        // Gains map in order onto bands 1 to 10, so -7, the sixth, is eq_band_6:Gain.
        ASSERT_TRUE(filters.LoadEqualiser("test_headset_sink", {2, 1, -2, -3, -5, -7, 0, 4, 9, 8}));
        std::map<std::string, double> props;
        // Assigning inside the lambda keeps the last dump for the expectations that follow.
        ASSERT_TRUE(WaitFor([&] { return (props = EqualiserProps()).size() >= 10; }));
        EXPECT_EQ(props["eq_band_1:Gain"], 2);
        EXPECT_EQ(props["eq_band_6:Gain"], -7);
        EXPECT_EQ(props["eq_band_7:Freq"], 2000);

        // New gains reach the running chain; its node stays the same.
        ASSERT_TRUE(filters.SetGains({0, 0, 6, 0, 0, 0, 0, 0, 0, -12}));
        // Index 2 is eq_band_3 and index 9 is eq_band_10; the streamed value shows the last gain
        // seen if the wait times out.
        EXPECT_TRUE(WaitFor([&] {
            props = EqualiserProps();
            return props["eq_band_3:Gain"] == 6 && props["eq_band_10:Gain"] == -12;
        })) << props["eq_band_3:Gain"];
        // Band 1 went from 2 to 0, so SetGains replaces every gain, not only the non-zero ones.
        EXPECT_EQ(props["eq_band_1:Gain"], 0);
        filters.UnloadEqualiser();
        EXPECT_TRUE(WaitFor([&] { return EqualiserProps().empty(); }));
    }
}

// The headset's equaliser edits, as the headset object makes them, reach the
// filter in front of the headset's sink.
TEST(PipeWireEqualiser, HeadsetEditsReachTheFilter) {
    if (access(kDaemon, X_OK) != 0 || access(kDump, X_OK) != 0)
        GTEST_SKIP() << "PipeWire is not installed";
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    // The profile is written to its own temporary folder, removed by hand at the end.
    char folder[] = "/tmp/r730-pw-profile-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    {
        LinuxHeadsetAudio audio("test_headset_sink", "test_headset_source");
        CHs6533Profiledata profile;
        // Defaults come from HD.Json in the data folder; the profile path points into the
        // temporary folder.
        profile.SetDefaultPath(DefaultDataFolder() + "HD.Json");
        profile.SetProfilePath(std::string(folder) + "/Profile1.Json");
        profile.LoadProfile(profile.GetProfilePath());
        HeadsetSound sound(profile);
        sound.SetAudio(&audio);
        sound.LoadFromProfile();
        ASSERT_EQ(sound.StartAudio(), 0);
        EXPECT_EQ(sound.State().whyEq, "");
        EXPECT_EQ(sound.State().whyVoice, "");

        // The gains checked for bands 6 and 9 match those LoadEqualiser was given directly in the
        // first test.
        ASSERT_EQ(sound.SelectEqType(4), kAudioOk);
        std::map<std::string, double> props;
        ASSERT_TRUE(WaitFor([&] { return (props = EqualiserProps()).size() >= 10; }));
        EXPECT_EQ(props["eq_band_6:Gain"], -7);
        EXPECT_EQ(props["eq_band_9:Gain"], 9);
        // Band index 2 is 0-based here and lands on eq_band_3; band 6 keeps its -7, so only the
        // moved band changes.
        ASSERT_EQ(sound.MoveBand(2, 6), kAudioOk);
        EXPECT_TRUE(WaitFor([&] { return EqualiserProps()["eq_band_3:Gain"] == 6; }));
        EXPECT_EQ(EqualiserProps()["eq_band_6:Gain"], -7);

        // The voice changer: on, then voice 4 (+7 semitones) while it runs.
        const std::string voiceNode = std::string(kVoiceNodeName) + "_in";
        EXPECT_TRUE(NodeProps(voiceNode).empty());
        ASSERT_EQ(sound.ToggleMagic(), kAudioOk);
        ASSERT_TRUE(WaitFor([&] { return NodeProps(voiceNode).count("pitch:Semitones") != 0; }));
        EXPECT_EQ(NodeProps(voiceNode)["pitch:Semitones"], -7);  // voice 1
        ASSERT_EQ(sound.SelectVoice(4), kAudioOk);
        EXPECT_TRUE(WaitFor([&] { return NodeProps(voiceNode)["pitch:Semitones"] == 7; }));
        // A second toggle turns the voice changer off, and its node leaves pw-dump.
        ASSERT_EQ(sound.ToggleMagic(), kAudioOk);  // off: the filter goes
        EXPECT_TRUE(WaitFor([&] { return NodeProps(voiceNode).empty(); }));
    }
    // The filter goes with the layer.
    EXPECT_TRUE(WaitFor([&] { return EqualiserProps().empty(); }));
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// A tone at a band's centre played through the equaliser comes out of the
// headset's sink louder or quieter as the band's gain says.
TEST(PipeWireEqualiser, ToneAtABandCentreFollowsItsGain) {
    // Needs wireplumber too, since without a session manager the player's stream is not linked
    // into the equaliser.
    if (access(kDaemon, X_OK) != 0 || access(kSessionManager, X_OK) != 0 ||
        access("/usr/bin/pw-play", X_OK) != 0)
        GTEST_SKIP() << "PipeWire, its session manager or pw-play is not installed";
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    ASSERT_TRUE(daemon.StartSessionManager(error)) << error;
    const std::string tone = daemon.Root() + "/tone125.wav";
    WriteTone(tone, 125, 1);
    PipeWireFilters filters;
    ASSERT_TRUE(filters.LoadEqualiser("test_headset_sink", std::vector<int>(10, 0)));
    ASSERT_TRUE(WaitFor([&] { return EqualiserProps().size() >= 10; }));
    const double flat = LevelThrough(daemon.Root(), tone, kEqualiserNodeName);
    // An unaltered tone of peak 6000 has an RMS near 4243, so 1000 only checks that the flat chain
    // passes the tone at all.
    ASSERT_GT(flat, 1000) << "the tone did not come through";
    std::vector<int> gains(10, 0);
    // Index 2 is eq_band_3; each run is compared with the flat level, so only the change made by
    // the gain shows.
    gains[2] = 6;  // 125 Hz
    ASSERT_TRUE(filters.SetGains(gains));
    const double raised = LevelThrough(daemon.Root(), tone, kEqualiserNodeName);
    gains[2] = -6;
    ASSERT_TRUE(filters.SetGains(gains));
    const double lowered = LevelThrough(daemon.Root(), tone, kEqualiserNodeName);
    std::printf("125 Hz through the equaliser: %+.2f dB at +6, %+.2f dB at -6\n",
                20 * std::log10(raised / flat), 20 * std::log10(lowered / flat));
    // A ratio of 2 gives 20 · log10 2 ≈ 6.02 dB; anything within 0.5 dB of 6 passes.
    EXPECT_NEAR(20 * std::log10(raised / flat), 6.0, 0.5) << flat << " " << raised;
    EXPECT_NEAR(20 * std::log10(lowered / flat), -6.0, 0.5) << flat << " " << lowered;
}

TEST(PipeWireVoice, PitchShifterLoadsAndChangesAtRunTime) {
    if (access(kDaemon, X_OK) != 0 || access(kDump, X_OK) != 0)
        GTEST_SKIP() << "PipeWire is not installed";
    // The voice changer needs the rubberband LADSPA plugin, so its absence skips the test rather
    // than failing it.
    if (access("/usr/lib/ladspa/ladspa-rubberband.so", R_OK) != 0)
        GTEST_SKIP() << "the rubberband pitch shifter is not installed";
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    PipeWireFilters filters;
    ASSERT_TRUE(filters.LoadVoice("test_headset_source", -7));
    std::map<std::string, double> props;
    ASSERT_TRUE(WaitFor([&] {
        props = NodeProps(std::string(kVoiceNodeName) + "_in");
        return props.count("pitch:Semitones") != 0;
    })) << NodeProps(kVoiceNodeName).size();
    EXPECT_EQ(props["pitch:Semitones"], -7);
    ASSERT_TRUE(filters.SetSemitones(4));
    EXPECT_TRUE(WaitFor(
        [&] { return NodeProps(std::string(kVoiceNodeName) + "_in")["pitch:Semitones"] == 4; }));
    filters.UnloadVoice();
    EXPECT_TRUE(WaitFor([&] { return NodeProps(std::string(kVoiceNodeName) + "_in").empty(); }));
}

// pw-dump's objects (an empty array when it cannot be read).
Json::Value DumpObjects() {
    // Unlike NodeProps it returns every object. On a failed parse it hands back a fresh empty
    // array rather than whatever the parse left in objects, so callers can loop without checks.
    Json::Value objects(Json::arrayValue);
    FILE* dump = popen(kDump, "r");
    if (!dump)
        return objects;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, dump)) > 0;)
        text.append(buffer, n);
    pclose(dump);
    Json::Reader reader;
    if (!reader.parse(text, objects) || !objects.isArray())
        return Json::Value(Json::arrayValue);
    return objects;
}

// The id of the node named `name`, -1 when there is none.
int NodeId(const Json::Value& objects, const std::string& name) {
    // The type check keeps a matching node.name on any other kind of object from being taken; the
    // first matching node wins.
    for (const Json::Value& o : objects)
        if (o["type"].asString() == "PipeWire:Interface:Node" &&
            o["info"]["props"]["node.name"].asString() == name)
            return o["id"].asInt();
    return -1;
}

// A link runs from the node named `from` to the node named `to`.
bool Linked(const std::string& from, const std::string& to) {
    // Both ids come from one dump, so the link is checked against a single snapshot; direction
    // matters, since from must be the link's output node and to its input node.
    const Json::Value objects = DumpObjects();
    const int out = NodeId(objects, from), in = NodeId(objects, to);
    if (out < 0 || in < 0)
        return false;
    for (const Json::Value& o : objects)
        if (o["type"].asString() == "PipeWire:Interface:Link" &&
            o["info"]["output-node-id"].asInt() == out && o["info"]["input-node-id"].asInt() == in)
            return true;
    return false;
}

// A null sink or source made at run time, as a device that is plugged in.
bool PlugNullNode(const std::string& name, const char* mediaClass, const char* positions) {
    // object.linger = true keeps the node after the pw-cli client that made it exits; pw-cli's
    // output is discarded and only its exit status counts.
    const std::string command =
        "/usr/bin/pw-cli create-node adapter '{ factory.name = "
        "support.null-audio-sink node.name = \"" +
        name + "\" media.class = " + mediaClass + " audio.position = [ " + positions +
        " ] object.linger = true }' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

template <typename F>
bool WaitLong(F done) {
    // Up to 100 tries 100 ms apart, about 10 s, then a final check.
    for (int i = 0; i < 100; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

// Destroys the node `name`; true once it was there and is gone. pw-dump and
// pw-cli are clients of their own, and on a busy machine (a sanitizer build)
// one of them may miss once, so it is tried again for a while.
bool UnplugNode(const std::string& name) {
    // seen separates a node that has been destroyed from one that has not appeared yet: before it
    // is seen, a missing node keeps the wait going; after that, a missing node ends it with
    // success. pw-cli's status is ignored, and only a fresh dump decides.
    bool seen = false;
    return WaitLong([&] {
        const int id = NodeId(DumpObjects(), name);
        if (id < 0)
            return seen;
        seen = true;
        [[maybe_unused]] const int status = std::system(
            ("/usr/bin/pw-cli destroy " + std::to_string(id) + " >/dev/null 2>&1").c_str());
        return NodeId(DumpObjects(), name) < 0;
    });
}

// The headset's sink and source come and go while the filters are on: the
// filters wait for them, go with them and come back linked to the new nodes,
// with the settings made while they were away.
TEST(PipeWireFilters, FollowTheHeadsetNodesGoingAndComingBack) {
    if (access(kDaemon, X_OK) != 0 || access(kSessionManager, X_OK) != 0 ||
        access(kDump, X_OK) != 0 || access("/usr/bin/pw-cli", X_OK) != 0)
        GTEST_SKIP() << "PipeWire, its session manager or its tools are not installed";
    // Voice checks run only when the rubberband plugin is present; the equaliser parts run either
    // way.
    const bool voice = access("/usr/lib/ladspa/ladspa-rubberband.so", R_OK) == 0;
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    ASSERT_TRUE(daemon.StartSessionManager(error)) << error;
    // These names match no node the daemon makes at start-up, so they exist only after
    // PlugNullNode has made them.
    const std::string sink = "hotplug_headset_sink", source = "hotplug_headset_source";
    const std::string voiceIn = std::string(kVoiceNodeName) + "_in";
    // Links are checked from the equaliser's _out node into the sink, and from the source into the
    // voice changer's _in node.
    const std::string eqOut = std::string(kEqualiserNodeName) + "_out";
    PipeWireFilters filters;
    ASSERT_TRUE(filters.Connected());

    // Switched on before the headset is there: they wait for it.
    ASSERT_TRUE(filters.LoadEqualiser(sink, {2, 1, -2, -3, -5, -7, 0, 4, 9, 8}));
    if (voice) {
        ASSERT_TRUE(filters.LoadVoice(source, -4));
    }
    // Wanted but not loaded, because the target sink does not exist yet.
    EXPECT_TRUE(filters.EqualiserWanted());
    EXPECT_FALSE(filters.EqualiserLoaded());

    // Round one expects the gain and pitch first given (-7, -4); round two expects those set while
    // unplugged in round one (5, 7).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("plugged in " + std::to_string(round + 1) + " times");
        ASSERT_TRUE(PlugNullNode(sink, "Audio/Sink", "FL FR"));
        if (voice) {
            ASSERT_TRUE(PlugNullNode(source, "Audio/Source/Virtual", "MONO"));
        }
        EXPECT_TRUE(WaitLong([&] { return Linked(eqOut, sink); }));
        const std::map<std::string, double> props = EqualiserProps();
        // props is const, so at() with a count check stands in for operator[]; a missing band
        // reads 99 and fails visibly.
        EXPECT_EQ(props.count("eq_band_6:Gain") ? props.at("eq_band_6:Gain") : 99,
                  round == 0 ? -7 : 5);
        if (voice) {
            EXPECT_TRUE(WaitLong([&] { return Linked(source, voiceIn); }));
            EXPECT_EQ(NodeProps(voiceIn)["pitch:Semitones"], round == 0 ? -4 : 7);
        }

        // Unplugged: the filters go (no sound of theirs to another device)
        // and keep what is set meanwhile.
        ASSERT_TRUE(UnplugNode(sink));
        if (voice) {
            ASSERT_TRUE(UnplugNode(source));
        }
        EXPECT_TRUE(WaitLong([&] { return EqualiserProps().empty(); }));
        if (voice) {
            EXPECT_TRUE(WaitLong([&] { return NodeProps(voiceIn).empty(); }));
        }
        EXPECT_FALSE(filters.EqualiserLoaded());
        EXPECT_TRUE(filters.EqualiserWanted());
        // While unloaded, SetGains and SetSemitones still succeed, and their values are kept for
        // the next plug-in; index 5 is eq_band_6.
        EXPECT_TRUE(filters.SetGains({0, 0, 0, 0, 0, 5, 0, 0, 0, 0}));
        if (voice) {
            EXPECT_TRUE(filters.SetSemitones(7));
        }
    }

    // Switched off while away: a sink plugged in later brings nothing back.
    filters.UnloadEqualiser();
    filters.UnloadVoice();
    // After UnloadEqualiser nothing is wanted any more, so SetGains fails.
    EXPECT_FALSE(filters.SetGains(std::vector<int>(10, 1)));
    ASSERT_TRUE(PlugNullNode(sink, "Audio/Sink", "FL FR"));
    // The sink is waited for and then given 300 ms more, leaving any filter time to reappear
    // before its absence is checked.
    ASSERT_TRUE(WaitLong([&] { return NodeId(DumpObjects(), sink) >= 0; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(EqualiserProps().empty());
}

// A string check that needs no daemon: with only three gains given, the args still name eq_band_10
// at 16000 Hz and carry the third gain as 3, and they leave target.object out when the target is
// empty.
TEST(PipeWireEqualiser, ArgumentsNameTheBandsAndTheTarget) {
    const std::string args = EqualiserChainArgs("alsa_output.usb-headset", {1, 2, 3});
    EXPECT_NE(args.find("name = eq_band_10 label = bq_peaking control = { \"Freq\" = 16000"),
              std::string::npos)
        << args;
    EXPECT_NE(args.find("\"Gain\" = 3"), std::string::npos);
    EXPECT_NE(args.find("target.object = \"alsa_output.usb-headset\""), std::string::npos);
    EXPECT_EQ(EqualiserChainArgs("", {}).find("target.object"), std::string::npos);
}

}  // namespace
