// The USB headset: its settings block (the same 21-byte shape as the mouse
// pad's), its lighting (preview, three effect steps of its own, and the LED
// colours sent as output reports on its interface while the program controls
// the lights), its status record and its sound settings (HeadsetSound over
// the injected audio-control layer).
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "devices/device_commit.h"
#include "devices/headset_light_output.h"
#include "devices/headset_sound.h"
#include "devices/keyboard_light_stream.h"
#include "devices/mouse_pad_light_effects.h"
#include "devices/mouse_pad_settings_block.h"
#include "devices/zentrel_usb_device.h"
#include "profiles/hs6533_profile_data.h"

// The headset's settings block has the mouse pad's layout.
using HeadsetBlock = PadBlock;
using HeadsetStatus = std::array<uint8_t, 6>;
inline constexpr uint16_t kHeadsetSyncCode = 1025;
inline constexpr int kHeadsetSyncDelayMs = 500;

class CZentrelHS6533Device : public CZentrelUSBDevice {
  public:
    explicit CZentrelHS6533Device(Clock& clock = SteadyClock::Instance());
    ~CZentrelHS6533Device() override;

    CHs6533Profiledata& Profile() { return profile_; }
    void SetProfileFileName(const std::string& name) { profileFileName_ = name; }
    const HeadsetBlock& Mirror() const { return mirror_; }
    uint8_t ActiveProfile() const { return mirror_[kPadByteProfile]; }
    const std::vector<int>& EffectModes() const { return Library().modes; }
    bool StatusKnown() const { return statusKnown_; }
    HeadsetStatus LastStatus() const { return lastStatus_; }

    // The sound side (device thread).
    HeadsetSound& Sound() { return sound_; }
    const HeadsetSound& Sound() const { return sound_; }
    // The audio-control layer (null: none); kept by the caller.
    void SetAudio(HeadsetAudio* audio) { sound_.SetAudio(audio); }

    // ---- operations of the device base ----
    int LoadLightSettings() override;
    void ReadAll() override { ReadHeadset(); }
    void ReadActiveProfile() override { ReadHeadsetSettings(); }
    void ReadStatusBlock() override;
    int LoadSelectedProfile() override { return LoadHeadsetProfile(); }
    void ApplyToPage() override;
    void RestoreDefaults() override { RestoreHeadsetDefaults(); }
    int SendSettings(int profile, int firstByte) override {
        (void)firstByte;
        return WriteHeadsetSettings(profile);
    }
    void LoadLibraries() override { LoadLightLibraryFiles(); }
    void SetProfilePaths() override;
    std::string GetProfileText() override { return profile_.GetProfilePath(); }
    CBasicProfiledata* ProfileData() override { return &profile_; }
    void SaveProfile() override { profile_.Save(); }
    void SetLibraryRow(int row) override;
    void SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    void EffectStepA() override;
    void EffectStepB() override;
    void EffectStepC() override;

    // ---- the headset's own operations; results are the device codes ----
    // Profile, block, page and lighting thread.
    int ReadHeadset();
    int LoadHeadsetProfile();
    // The active profile and its block into the mirror (a failed read leaves it).
    int ReadHeadsetSettings();
    // The mirror's block at profile × 64 inside a transfer bracket.
    int WriteHeadsetSettings(int profile);
    int ReadHeadsetStatus(HeadsetStatus& record);
    // The default profile with the user equalisers (names and curves) of the
    // current one kept; shown and saved (0 saved, else an errno value).
    int RestoreHeadsetDefaults();
    // Chooses the endpoints and reads the sound state (once per page build).
    int StartAudio();

    // The lighting edit of the lighting editor.
    DeviceCommit EditLight(const LightInfo& light);

    // ---- the light output ----
    StreamCounters LightOutputStats() const { return output_->Counters(); }
    bool WaitLightOutputIdle(int timeoutMs) { return output_->WaitIdle(timeoutMs); }

  protected:
    bool FramesWantedUnseen() const override;
    // Without the light control, the frames are the page's preview only.
    bool PageMayDrawFrames() const override { return true; }
    void OnFramePublished(const std::shared_ptr<const LedFrame>& frame) override;
    void OnLightControl(bool on) override;
    void OnCompanionReport(const uint8_t* report, size_t length, uint16_t code,
                           bool receiver) override;
    const char* ReaderExitText() const override { return "MS设备同步线程设定退出"; }

  private:
    uint8_t MirrorEffect() const override { return mirrorEffect_; }
    uint8_t MirrorSpeed() const override { return mirrorSpeed_; }
    void SetMirror(const HeadsetBlock& mirror);
    StreamSendResult SendLightValues(const LightImage& values);

    CHs6533Profiledata profile_;
    HeadsetSound sound_{profile_};
    std::string profileFileName_ = "Profile1";
    HeadsetBlock mirror_{};
    std::atomic<uint8_t> mirrorEffect_{0};
    std::atomic<uint8_t> mirrorSpeed_{0};
    std::atomic<int> seededEffect_{-1};
    PadRippleState ripple_;  // frame lock
    std::atomic<bool> statusKnown_{false};
    HeadsetStatus lastStatus_{};
    std::unique_ptr<KeyboardLightStream> output_;
};
