// The headset on a real USB stack: r730-headset-gadget presents the simulated
// headset through gadgetfs on the emulated USB controller, the kernel's
// snd-usb-audio and usbhid make a sound card and a hidraw node of it, and
// discovery, the card search, the ALSA layer and the sound model are driven
// through them. The gadget's state file shows what reached the device. Runs
// inside the test virtual machine (tests/vm/run_vm_test.sh), as root, without
// udevd; skipped when the kernel lacks the USB gadget or USB audio modules.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/alsa_headset_audio.h"
#include "audio/headset_card.h"
#include "devices/headset_sound.h"
#include "link/device_commands.h"
#include "link/discovery.h"
#include "link/hid_path.h"
#include "link/result_codes.h"
#include "link/supported_devices.h"
#include "tests/vm/bridge_process.h"
#include "tests/vm/headset_gadget_descriptors.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

const char* const kStatePath = "/tmp/headset-gadget.state";
std::string g_skip;   // why the kernel cannot carry the stack ("" when it can)
std::string g_error;  // why the stack did not come up ("" when it did)
BridgeProcess* g_gadget = nullptr;

// What the device holds: capture mute and volume, side tone mute and the
// volumes of its two channels (1/256 dB).
struct DeviceState {
    int captureMute = -1, captureVolume = 0, sideToneMute = -1, sideLeft = 0, sideRight = 0;
    bool operator==(const DeviceState&) const = default;
};

DeviceState ReadDeviceState() {
    DeviceState s;
    std::ifstream f(kStatePath);
    f >> s.captureMute >> s.captureVolume >> s.sideToneMute >> s.sideLeft >> s.sideRight;
    return s;
}

template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit = 3000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

class NullSink : public DiscoverySink {
  public:
    void InterfaceArrived(int) override {}
    void InterfaceRemoved(int) override {}
    void FirstPassDone() override {}
};

#define REQUIRE_STACK()         \
    if (!g_skip.empty())        \
        GTEST_SKIP() << g_skip; \
    if (!g_error.empty())       \
    FAIL() << g_error

TEST(KernelHeadset, DiscoveryFindsInterfaceThreeOfTheDeviceThatHasTheSoundCard) {
    REQUIRE_STACK();
    NullSink sink;
    Discovery discovery(sink);
    ASSERT_TRUE(discovery.RunPass());
    const std::vector<DeviceIdentity>& list = discovery.InterfaceList();
    std::string path;
    for (const DeviceIdentity& e : list)
        if (e.vendorId == kHeadsetAudioVendor && e.productId == kHeadsetAudioProduct) {
            path = e.path;
            EXPECT_EQ(e.deviceType, 7);
            EXPECT_EQ(e.interfaceNumber, kGadgetHidInterface);
        }
    ASSERT_EQ(path.rfind("/dev/hidraw", 0), 0u) << "the headset was not claimed: " << path;
    HidInterface hid;
    ASSERT_TRUE(hid.Open(path, true, false, true, false));
    EXPECT_EQ(hid.InterfaceNumber(), kGadgetHidInterface);
    EXPECT_EQ(hid.OutputReportByteLength(), 64);

    const HeadsetCard card = FindHeadsetCard();
    ASSERT_GE(card.number, 0) << card.why;
    EXPECT_EQ(card.why, "");
    // The hidraw node's interface and the card's control interface hang under one USB device.
    const std::string node = std::string(HidPathNode(path)).substr(std::string("/dev/").size());
    const std::string hidDevice = RealPath("/sys/class/hidraw/" + node + "/device/../..");
    const std::string cardDevice =
        RealPath("/sys/class/sound/card" + std::to_string(card.number) + "/device/..");
    ASSERT_FALSE(hidDevice.empty()) << node;
    EXPECT_EQ(hidDevice, cardDevice);
    std::ifstream ids(hidDevice + "/idProduct");
    std::string product;
    ids >> product;
    EXPECT_EQ(product, "1630");
    // Another card's ids find nothing.
    EXPECT_LT(FindHeadsetCard(0x0C76, 0x1631).number, 0);
}

TEST(KernelHeadset, TheCommandLinkRunsOverUsb) {
    REQUIRE_STACK();
    NullSink sink;
    Discovery discovery(sink);
    ASSERT_TRUE(discovery.RunPass());
    std::string path;
    for (const DeviceIdentity& e : discovery.InterfaceList())
        if (e.vendorId == kHeadsetAudioVendor)
            path = e.path;
    ASSERT_FALSE(path.empty());
    DeviceLink link;
    {
        std::lock_guard io(link.IoLock());
        ASSERT_TRUE(link.WiredInterface().Open(path, true, true, true, false));
        link.SetOpened(true);
    }
    // The headset's settings block, written and read back in several chunks
    // (each frame a SET_REPORT, each reply an interrupt transfer).
    Bytes settings(45);
    for (size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<uint8_t>(0x30 + i);
    ASSERT_EQ(WriteSettings(link, settings.data(), settings.size(), 25), kResultOk);
    Bytes back(settings.size());
    ASSERT_EQ(ReadSettings(link, back.data(), back.size(), 25), kResultOk);
    EXPECT_EQ(back, settings);
}

TEST(KernelHeadset, TheAlsaLayerDrivesTheMicrophoneAndSideToneOfTheRealMixer) {
    REQUIRE_STACK();
    AlsaHeadsetAudio audio;
    audio.CreateDeviceList();
    ASSERT_GE(audio.Card(), 0);
    EXPECT_EQ(audio.Why(AudioPart::Microphone), "");
    EXPECT_EQ(audio.Why(AudioPart::Monitoring), "");
    AudioEndpoint capture;
    ASSERT_TRUE(audio.GetDeviceById(AudioFlow::Capture, 0, capture));
    std::string value;

    // The device's range and level as the card reports them (-100..0 dB, 1 dB steps).
    ASSERT_EQ(audio.GetProperty(capture, "GetMaxVol", value, {}), kAudioOk);
    EXPECT_EQ(value, "0.00");
    ASSERT_EQ(audio.GetProperty(capture, "GetMinVol", value, {}), kAudioOk);
    EXPECT_EQ(value, "-100.00");
    ASSERT_EQ(audio.GetProperty(capture, "GetVolStep", value, {}), kAudioOk);
    EXPECT_EQ(value, "1.00");
    ASSERT_EQ(audio.GetProperty(capture, "VolumeControl", value, {-1}), kAudioOk);
    EXPECT_EQ(value, "-30.00");
    ASSERT_EQ(audio.GetProperty(capture, "VolumeScalarControl", value, {-1}), kAudioOk);
    EXPECT_EQ(value, "0.70");
    ASSERT_EQ(audio.GetProperty(capture, "AAVolumeScalarControl", value, {0}), kAudioOk);
    EXPECT_EQ(value, "0.50");
    ASSERT_EQ(audio.GetProperty(capture, "AAMuteControl", value, {}), kAudioOk);
    EXPECT_EQ(value, "1");

    // Sets reach the device as control requests of the right unit and channel.
    const DeviceState before = ReadDeviceState();
    ASSERT_EQ(audio.SetProperty(capture, "VolumeScalarControl", "0.25", {-1}), kAudioOk);
    EXPECT_TRUE(WaitFor([] { return ReadDeviceState().captureVolume == -75 * 256; }));
    ASSERT_EQ(audio.SetProperty(capture, "MuteControl", "1", {}), kAudioOk);
    EXPECT_TRUE(WaitFor([] { return ReadDeviceState().captureMute == 1; }));
    ASSERT_EQ(audio.SetProperty(capture, "VolumeControl", "-12.00", {-1}), kAudioOk);
    EXPECT_TRUE(WaitFor([] { return ReadDeviceState().captureVolume == -12 * 256; }));
    ASSERT_EQ(audio.SetProperty(capture, "AAVolumeScalarControl", "0.80", {0}), kAudioOk);
    ASSERT_EQ(audio.SetProperty(capture, "AAMuteControl", "0", {}), kAudioOk);
    EXPECT_TRUE(WaitFor([] {
        const DeviceState s = ReadDeviceState();
        return s.sideLeft == -20 * 256 && s.sideRight == -20 * 256 && s.sideToneMute == 0;
    }));
    // The microphone's sets left the side tone alone and the other way round.
    EXPECT_EQ(ReadDeviceState().captureVolume, -12 * 256);
    EXPECT_NE(before.sideLeft, -20 * 256);

    // What the device holds is read back through a fresh mixer.
    AlsaHeadsetAudio again;
    again.CreateDeviceList();
    ASSERT_EQ(again.GetProperty(capture, "VolumeControl", value, {-1}), kAudioOk);
    EXPECT_EQ(value, "-12.00");
    ASSERT_EQ(again.GetProperty(capture, "MuteControl", value, {}), kAudioOk);
    EXPECT_EQ(value, "1");
    // The render endpoint has no controls of its own; a bad value is refused.
    AudioEndpoint render;
    ASSERT_TRUE(audio.GetDeviceById(AudioFlow::Render, 0, render));
    EXPECT_EQ(audio.SetProperty(render, "MuteControl", "1", {}), kAudioNotAvailable);
    EXPECT_EQ(audio.SetProperty(capture, "VolumeScalarControl", "loud", {-1}), kAudioFailed);
}

// Sets the microphone's capture volume (raw step) through a separate control
// handle, as another mixer program does.
bool SetCaptureBehind(int card, long raw) {
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    const std::string name = "hw:" + std::to_string(card);
    bool ok = snd_mixer_attach(mixer, name.c_str()) >= 0 &&
              snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 && snd_mixer_load(mixer) >= 0;
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, "Mic");
    snd_mixer_elem_t* e = ok ? snd_mixer_find_selem(mixer, id) : nullptr;
    ok = e && snd_mixer_selem_set_capture_volume_all(e, raw) >= 0;
    snd_mixer_close(mixer);
    return ok;
}

TEST(KernelHeadset, AChangeMadeByAnotherMixerArrivesAsAnEvent) {
    REQUIRE_STACK();
    AlsaHeadsetAudio audio;
    audio.CreateDeviceList();
    ASSERT_GE(audio.Card(), 0);
    const std::vector<int> fds = audio.EventFds();
    ASSERT_FALSE(fds.empty());
    EXPECT_FALSE(audio.HandleEvents());  // nothing pending
    ASSERT_TRUE(SetCaptureBehind(audio.Card(), 40));
    std::vector<pollfd> pfds;
    for (int fd : fds)
        pfds.push_back({fd, POLLIN, 0});
    ASSERT_GT(poll(pfds.data(), pfds.size(), 3000), 0) << "no mixer event";
    EXPECT_TRUE(audio.HandleEvents());
    AudioEndpoint capture;
    ASSERT_TRUE(audio.GetDeviceById(AudioFlow::Capture, 0, capture));
    std::string value;
    ASSERT_EQ(audio.GetProperty(capture, "VolumeScalarControl", value, {-1}), kAudioOk);
    EXPECT_EQ(value, "0.40");
    EXPECT_EQ(ReadDeviceState().captureVolume, -60 * 256);
}

TEST(KernelHeadset, TheSoundModelReadsAndEditsTheRealCard) {
    REQUIRE_STACK();
    // A known state on the device first.
    {
        AlsaHeadsetAudio setup;
        setup.CreateDeviceList();
        AudioEndpoint capture;
        ASSERT_TRUE(setup.GetDeviceById(AudioFlow::Capture, 0, capture));
        ASSERT_EQ(setup.SetProperty(capture, "VolumeScalarControl", "0.66", {-1}), kAudioOk);
        ASSERT_EQ(setup.SetProperty(capture, "MuteControl", "0", {}), kAudioOk);
        ASSERT_EQ(setup.SetProperty(capture, "AAVolumeScalarControl", "0.10", {0}), kAudioOk);
        ASSERT_EQ(setup.SetProperty(capture, "AAMuteControl", "1", {}), kAudioOk);
    }
    char folder[] = "/tmp/r730-headset-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    CHs6533Profiledata profile;
    profile.SetDefaultPath(std::string(folder) + "/none.Json");
    profile.SetProfilePath(std::string(folder) + "/Profile1.Json");
    profile.LoadProfile(profile.GetProfilePath());
    AlsaHeadsetAudio audio;
    HeadsetSound sound(profile);
    sound.SetAudio(&audio);
    sound.LoadFromProfile();
    ASSERT_EQ(sound.StartAudio(), 0);
    const HeadsetSoundState& s = sound.State();
    EXPECT_EQ(s.system.micInValue, 66);
    EXPECT_EQ(s.system.micInSelect, 1);
    EXPECT_EQ(s.system.micMonitorValue, 10);
    EXPECT_EQ(s.system.micMonitorSelect, 0);
    ASSERT_TRUE(s.micRange.has_value());
    EXPECT_DOUBLE_EQ(s.micRange->minDb, -100);
    EXPECT_EQ(s.whyMic, "");
    EXPECT_EQ(s.whyMonitor, "");

    ASSERT_EQ(sound.SetMicLevel(45), kAudioOk);
    EXPECT_EQ(s.system.micInValue, 45);
    EXPECT_EQ(s.micDbText, "-55.00");
    ASSERT_EQ(sound.ToggleMic(), kAudioOk);
    EXPECT_EQ(s.system.micInSelect, 0);
    ASSERT_EQ(sound.ToggleMonitor(), kAudioOk);
    EXPECT_EQ(s.system.micMonitorSelect, 1);
    ASSERT_EQ(sound.SetMonitorLevel(90), kAudioOk);
    EXPECT_TRUE(WaitFor([] {
        const DeviceState d = ReadDeviceState();
        return d.captureVolume == -55 * 256 && d.captureMute == 1 && d.sideToneMute == 0 &&
               d.sideLeft == -10 * 256;
    })) << ReadDeviceState().captureVolume;
    // The record went into the profile.
    CHs6533Profiledata saved;
    saved.SetDefaultPath(std::string(folder) + "/none.Json");
    saved.LoadProfile(profile.GetProfilePath());
    EXPECT_EQ(saved.GetHeadsetSystem().micInValue, 45);
    EXPECT_EQ(saved.GetHeadsetSystem().micMonitorValue, 90);
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
}

// Runs last: the headset is unplugged and plugged in again.
TEST(KernelHeadset, UnplugClosesTheMixerAndTheCardComesBack) {
    REQUIRE_STACK();
    AlsaHeadsetAudio audio;
    audio.CreateDeviceList();
    ASSERT_GE(audio.Card(), 0);
    std::vector<pollfd> pfds;
    for (int fd : audio.EventFds())
        pfds.push_back({fd, POLLIN, 0});
    ASSERT_FALSE(pfds.empty());
    ASSERT_TRUE(g_gadget->Stop());  // the device leaves the bus

    // The mixer's descriptor reports the card's removal; the layer lets go of it.
    ASSERT_GT(poll(pfds.data(), pfds.size(), 5000), 0) << "no event for the unplug";
    EXPECT_TRUE(audio.HandleEvents());
    EXPECT_EQ(audio.Card(), -1);
    EXPECT_EQ(audio.Why(AudioPart::Microphone), "hs_audio_unavailable_card");
    EXPECT_EQ(audio.GetDeviceCount(AudioFlow::Capture), 0);
    EXPECT_TRUE(WaitFor([] { return FindHeadsetCard().number < 0; }));
    EXPECT_TRUE(WaitForHidrawNodes(kHeadsetAudioVendor, 0, 5000));

    ASSERT_TRUE(g_gadget->Start());
    ASSERT_TRUE(WaitForHidrawNodes(kHeadsetAudioVendor, 1, 20000));
    ASSERT_TRUE(WaitFor([] { return FindHeadsetCard().number >= 0; }, 20000ms));
    audio.CreateDeviceList();
    EXPECT_GE(audio.Card(), 0);
    AudioEndpoint capture;
    ASSERT_TRUE(audio.GetDeviceById(AudioFlow::Capture, 0, capture));
    std::string value;
    EXPECT_EQ(audio.GetProperty(capture, "MuteControl", value, {}), kAudioOk);
}

// Why the kernel cannot carry the stack ("" when it can).
std::string MissingModules() {
    if (access("/sys/module/dummy_hcd", F_OK) != 0 || access("/sys/module/gadgetfs", F_OK) != 0)
        return "the kernel has no dummy_hcd or gadgetfs module";
    if (access("/sys/module/snd_usb_audio", F_OK) != 0 || access("/sys/module/usbhid", F_OK) != 0)
        return "the kernel has no snd-usb-audio or usbhid module";
    return "";
}

// Starts the gadget and waits for both halves of the device to appear.
std::string StartStack(BridgeProcess& gadget) {
    if (!gadget.Start())
        return "r730-headset-gadget did not start";
    if (!WaitForHidrawNodes(kHeadsetAudioVendor, 1, 20000))
        return "the headset's hidraw node did not appear";
    if (!WaitFor([] { return FindHeadsetCard().number >= 0; }, 20000ms))
        return "the headset's sound card did not appear";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* program = std::getenv("R730_HEADSET_GADGET");
    BridgeProcess gadget(program ? program : "/bin/r730-headset-gadget",
                         {"--state", kStatePath, "--simulate=headset"});
    g_gadget = &gadget;
    g_skip = MissingModules();
    if (!g_skip.empty())
        std::printf("kernel headset tests skipped: %s\n", g_skip.c_str());
    else
        g_error = StartStack(gadget);
    const int code = RUN_ALL_TESTS();
    const bool stopped = !gadget.Running() || gadget.Stop();
    return code == 0 && stopped ? 0 : 1;
}
