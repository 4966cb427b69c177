// The lighted mouse pad: lighting only (no keys, macros or DPI). It keeps its
// light state in its profile document, mirrors the pad's 21-byte settings
// block, draws its preview (the base steps, its wave and two ripples, the
// custom steps and the per-LED overlays on every pass) and writes the block
// to the pad after every lighting edit. Its status record carries the kind of
// phone lying on it.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "devices/device_commit.h"
#include "devices/mouse_pad_light_effects.h"
#include "devices/mouse_pad_settings_block.h"
#include "devices/zentrel_usb_device.h"
#include "profiles/basic_profile_data.h"

inline constexpr size_t kStatusRecordSize = 6;
using StatusBytes = std::array<uint8_t, kStatusRecordSize>;

class CZentrelMousePadDevice : public CZentrelUSBDevice {
  public:
    explicit CZentrelMousePadDevice(Clock& clock = SteadyClock::Instance());
    ~CZentrelMousePadDevice() override;

    CBasicProfiledata& Profile() { return profile_; }
    // The profile file of the active profile: device folder + name + ".Json".
    void SetProfileFileName(const std::string& name) { profileFileName_ = name; }

    // The mirror of the pad's settings block (effect index and speed level).
    const PadBlock& Mirror() const { return mirror_; }
    uint8_t ActiveProfile() const { return mirror_[kPadByteProfile]; }
    // The device mode number of each effect of the pad's effect list.
    const std::vector<int>& EffectModes() const { return Library().modes; }
    // The status record last read (6 bytes; byte 3 = 1 through the receiver,
    // byte 5 the phone on the pad); false until one was read.
    bool StatusKnown() const { return statusKnown_; }
    StatusBytes LastStatus() const { return lastStatus_; }

    // ---- operations of the device base ----
    int LoadLightSettings() override;
    void ReadAll() override { ReadPad(); }
    void ReadActiveProfile() override { ReadPadSettings(); }
    void ReadStatusBlock() override;
    int LoadSelectedProfile() override { return LoadPadProfile(); }
    void ApplyToPage() override;
    void RestoreDefaults() override { RestorePadDefaults(); }
    int SendSettings(int profile, int firstByte) override {
        (void)firstByte;
        return WritePadSettings(profile);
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

    // ---- the pad's own operations; results are the device codes ----
    // When the link opens: the information block, the profile, the page and
    // the lighting thread. The pad's block is not read: the profile's light
    // state is what the pad shows.
    int ReadPad();
    int LoadPadProfile();
    // The active profile and its block into the mirror. A failed read leaves
    // the mirror as it was; with the link closed the mirror is all zero
    // except byte 0 (speed level 4 after the reversal).
    int ReadPadSettings();
    // The mirror's block at profile × 64 inside a transfer bracket.
    int WritePadSettings(int profile);
    // The status record (6 bytes); byte 3 = 1 through the receiver.
    int ReadPadStatus(StatusBytes& record);
    // The default profile's device object becomes the profile's, is shown
    // and saved (0 saved, else an errno value).
    int RestorePadDefaults();

    // ---- the lighting edit of the lighting editor ----
    // Light state and profile, save, mirror and overlays, the block to the pad.
    DeviceCommit EditLight(const LightInfo& light);

  private:
    uint8_t MirrorEffect() const override { return mirrorEffect_; }
    uint8_t MirrorSpeed() const override { return mirrorSpeed_; }
    // The pad animates its lights itself: the frames are the page's preview.
    bool PageMayDrawFrames() const override { return true; }
    void SetMirror(const PadBlock& mirror);

    CBasicProfiledata profile_;
    std::string profileFileName_ = "Profile1";
    PadBlock mirror_{};  // the device thread's
    // What the lighting thread plays, copied from the mirror.
    std::atomic<uint8_t> mirrorEffect_{0};
    std::atomic<uint8_t> mirrorSpeed_{0};
    std::atomic<int> seededEffect_{-1};  // the effect the ripples were last seeded for
    PadRippleState ripple_;              // frame lock
    std::atomic<bool> statusKnown_{false};
    StatusBytes lastStatus_{};  // the device thread's
};
