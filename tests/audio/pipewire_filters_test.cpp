// The equaliser filter against a real PipeWire daemon started by the test in
// a private runtime folder, with a null sink standing in for the headset's.
// Skipped when PipeWire is not installed.
#include "audio/pipewire_filters.h"

#include "audio/linux_headset_audio.h"
#include "devices/headset_sound.h"
#include "profiles/data_folders.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

const char* const kDaemon = "/usr/bin/pipewire";
const char* const kDump = "/usr/bin/pw-dump";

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
        std::ofstream(dropIns + "/10-null-sink.conf")
            << "context.objects = [ { factory = adapter args = { factory.name = "
               "support.null-audio-sink node.name = \"test_headset_sink\" media.class = "
               "Audio/Sink audio.position = [ FL FR ] monitor.channel-volumes = true } } "
               "{ factory = adapter args = { factory.name = support.null-audio-sink node.name = "
               "\"test_headset_source\" media.class = Audio/Source/Virtual audio.position = [ "
               "MONO ] } } ]\n";
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("PIPEWIRE_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        setenv("PIPEWIRE_DEBUG", "0", 1);
        char* argv[] = {const_cast<char*>(kDaemon), nullptr};
        if (posix_spawn(&pid_, kDaemon, nullptr, nullptr, argv, environ) != 0) {
            error = "pipewire did not start";
            return false;
        }
        for (int i = 0; i < 300; ++i) {
            if (access((root_ + "/run/pipewire-0").c_str(), F_OK) == 0)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        error = "pipewire made no socket";
        return false;
    }
    ~PipeWireDaemon() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
    }

  private:
    pid_t pid_ = -1;
    std::string root_;
};

// A node's Props as `pw-dump` shows them: "eq_band_N:Gain" → value.
std::map<std::string, double> NodeProps(const std::string& nodeName) {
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

std::map<std::string, double> EqualiserProps() {
    return NodeProps(kEqualiserNodeName);
}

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
    if (access(kDaemon, X_OK) != 0 || access(kDump, X_OK) != 0)
        GTEST_SKIP() << "PipeWire is not installed";
    PipeWireDaemon daemon;
    std::string error;
    ASSERT_TRUE(daemon.Start(error)) << error;
    {
        PipeWireFilters filters;
        ASSERT_TRUE(filters.Connected());
        ASSERT_TRUE(filters.LoadEqualiser("test_headset_sink", {2, 1, -2, -3, -5, -7, 0, 4, 9, 8}));
        std::map<std::string, double> props;
        ASSERT_TRUE(WaitFor([&] { return (props = EqualiserProps()).size() >= 10; }));
        EXPECT_EQ(props["eq_band_1:Gain"], 2);
        EXPECT_EQ(props["eq_band_6:Gain"], -7);
        EXPECT_EQ(props["eq_band_7:Freq"], 2000);

        // New gains reach the running chain; its node stays the same.
        ASSERT_TRUE(filters.SetGains({0, 0, 6, 0, 0, 0, 0, 0, 0, -12}));
        EXPECT_TRUE(WaitFor([&] {
            props = EqualiserProps();
            return props["eq_band_3:Gain"] == 6 && props["eq_band_10:Gain"] == -12;
        })) << props["eq_band_3:Gain"];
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
    char folder[] = "/tmp/r730-pw-profile-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    {
        LinuxHeadsetAudio audio("test_headset_sink", "test_headset_source");
        CHs6533Profiledata profile;
        profile.SetDefaultPath(DefaultDataFolder() + "HD.Json");
        profile.SetProfilePath(std::string(folder) + "/Profile1.Json");
        profile.LoadProfile(profile.GetProfilePath());
        HeadsetSound sound(profile);
        sound.SetAudio(&audio);
        sound.LoadFromProfile();
        ASSERT_EQ(sound.StartAudio(), 0);
        EXPECT_EQ(sound.State().whyEq, "");
        EXPECT_EQ(sound.State().whyVoice, "");

        ASSERT_EQ(sound.SelectEqType(4), kAudioOk);
        std::map<std::string, double> props;
        ASSERT_TRUE(WaitFor([&] { return (props = EqualiserProps()).size() >= 10; }));
        EXPECT_EQ(props["eq_band_6:Gain"], -7);
        EXPECT_EQ(props["eq_band_9:Gain"], 9);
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
        ASSERT_EQ(sound.ToggleMagic(), kAudioOk);  // off: the filter goes
        EXPECT_TRUE(WaitFor([&] { return NodeProps(voiceNode).empty(); }));
    }
    // The filter goes with the layer.
    EXPECT_TRUE(WaitFor([&] { return EqualiserProps().empty(); }));
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

TEST(PipeWireVoice, PitchShifterLoadsAndChangesAtRunTime) {
    if (access(kDaemon, X_OK) != 0 || access(kDump, X_OK) != 0)
        GTEST_SKIP() << "PipeWire is not installed";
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
