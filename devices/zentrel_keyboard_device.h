// The keyboard: its layout (key table, LED map and the maps from the page's
// 170 key positions to its key slots and LEDs), its settings block, the
// keyboard-system options, custom key colours and key data, kept in its
// profile document and written to the keyboard after every accepted edit.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/device_commit.h"
#include "devices/key_table_image.h"
#include "devices/keyboard_layout.h"
#include "devices/keyboard_light_effects.h"
#include "devices/keyboard_light_stream.h"
#include "devices/keyboard_settings_block.h"
#include "devices/macro_delete.h"
#include "devices/zentrel_usb_device.h"
#include "profiles/keyboard_profile_data.h"

inline constexpr int kKeyboardCustomEffect = 20;
inline constexpr int kKeyboardRepeatDelayOptions = 4;
inline constexpr int kKeyboardPollingOptions = 4;

enum class KeyboardFlag { Key6, W, WinLock };

class CZentrelKeyboardDevice : public CZentrelUSBDevice {
  public:
    explicit CZentrelKeyboardDevice(Clock& clock = SteadyClock::Instance());
    ~CZentrelKeyboardDevice() override;

    CKeyboardProfiledata& Profile() { return profile_; }
    // The profile file of the active profile: device folder + name + ".Json".
    void SetProfileFileName(const std::string& name) { profileFileName_ = name; }

    // ---- the model ----
    const std::vector<KeyEntry>& Keys() const { return keys_; }
    const KeyboardSystem& System() const { return system_; }
    const KeyboardPositionMaps& PositionMaps() const { return maps_; }
    // Key slots the keyboard reports (0 before the layout was read).
    size_t SlotCount() const { return slotCount_; }
    const std::vector<uint8_t>& KeyTable() const { return keyTable_; }
    const std::vector<uint8_t>& LedMap() const { return ledMap_; }
    const KeyboardBlock& LastBlock() const { return rawBlock_; }
    uint8_t ActiveProfile() const { return activeProfile_; }
    uint8_t SyncByte17() const { return syncByte17_; }
    bool LayoutRead() const { return layoutRead_; }
    // The file that keeps this keyboard's position-to-slot map, in the device folder.
    std::string SlotMapPath();
    // The device codes of the effect list, in list order.
    std::vector<int> EffectCodes() const;

    // ---- operations of the device base ----
    int LoadLightSettings() override;
    void ReadAll() override { ReadKeyboard(); }
    void ReadActiveProfile() override;
    void ReadStatusBlock() override;
    int IsReachable() override { return Reachable() ? 1 : 0; }
    int LoadSelectedProfile() override;
    void ApplyToPage() override;
    void OnMacrosChanged() override { DropMissingMacros(); }
    std::vector<int> ListUsedMacros() override;
    int SendKeyTable(const std::vector<KeyEntry>& keys) override;
    int SendKeyAssignments() override { return SendKeyTable(keys_); }
    // 0: sent, nothing to send, or not reachable; −1: refused or lost; > 0:
    // the encoder's refusal (nothing sent).
    int SendMacros() override;
    KeyDataResult SendKeyData() override;
    void RestoreDefaults() override { RestoreKeyboardDefaults(); }
    int SendSettings(int profile, int firstByte) override {
        return WriteKeyboardSettings(profile, firstByte);
    }
    void LoadLibraries() override { LoadLightLibraryFiles(); }
    void SetProfilePaths() override;
    std::string GetProfileText() override { return profile_.GetProfilePath(); }
    void SaveProfile() override { profile_.Save(); }
    CBasicProfiledata* ProfileData() override { return &profile_; }
    int SendEditedSettings() override { return WriteKeyboardSettings(activeProfile_, 0); }
    void SetLibraryRow(int row) override;
    void SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;

    // ---- the keyboard's own operations; results are the device codes ----
    // The full read when the link opens: layout, profile, settings, page,
    // lighting thread.
    int ReadKeyboard();
    // Information block, key table, LED map (in a transfer bracket) and the
    // position maps. A slot count whose table does not fit 512 bytes stops
    // before the key table is read (the bracket is closed).
    int ReadKeyboardLayout();
    // The active profile's settings block, applied and kept in the profile.
    int ReadKeyboardSettings();
    int WriteKeyboardSettings(int profile, int firstByte);
    // The battery record (6 bytes; byte 3 = 1 through the receiver).
    int ReadKeyboardStatus(std::array<uint8_t, 6>& record);
    // The custom colour table of group `CustomGroup`, in effect 20 only (1
    // otherwise: nothing to send).
    int WriteCustomColors();
    int ReadCustomColors(int block, size_t length, std::vector<uint8_t>& table);
    void DropMissingMacros();
    MacroDeleteOutcome DeleteMacro(int index, const std::vector<std::string>& profilePaths,
                                   std::function<bool()> confirmInUse,
                                   KeyDataResult* sent = nullptr);
    int RestoreKeyboardDefaults();

    // ---- the page's edits ----
    // Written to the keyboard: record → profile → save → settings block.
    DeviceCommit SetPollingRate(int option);
    DeviceCommit SetFlag(KeyboardFlag flag, bool on);
    // Kept in the profile only; the keyboard receives nothing.
    DeviceCommit SetRepeatRate(int value);
    DeviceCommit SetRepeatDelay(int option);
    // Position `position` gets `current` as its function; the key list is
    // saved, nothing is sent. 0 saved, else an errno value (EINVAL: no such
    // position).
    int StoreKeyAssignment(size_t position, const KeyAssignment& current);

    // ---- lighting ----
    // The audio companion's band values (music lighting) and the colour of
    // the colour-block effect (six values; the low bytes of the first three
    // are red, green, blue). Any thread.
    void SetAudioLevels(const int32_t* values, size_t count);
    void SetAudioColour(const int32_t* values, size_t count);
    // A beat of the music: LED 51 is marked in the wave buffer (music mode 2).
    void MarkBeat();
    void SetAudioLight(const AudioLightInfo& audio);
    AudioLightInfo AudioLight() const;
    // A key went down (state 1) or up (2): `code` is its set-1 scan code, with
    // 0x100 for an extended key (E0 prefix); `position` a key position 0-169.
    // They feed the reactive effects 7, 8, 9 and 25. Any thread.
    void KeyEventByCode(uint16_t code, uint8_t state);
    void KeyEventAt(size_t position, uint8_t state);
    // Seeds the effects' random choices (reproducible previews).
    void SeedEffects(uint32_t seed);
    // The image the live stream sends for a frame: 3 bytes per LED of a key
    // position, each component × alpha ÷ 256 at LED index × 3; slots × 3 bytes.
    LightImage StreamImage(const LedFrame& frame) const;
    // The stream runs: light control on, the cable, effect 29 or 30.
    bool Streaming() const;
    StreamCounters StreamStats() const { return stream_->Counters(); }
    bool WaitStreamIdle(int timeoutMs) { return stream_->WaitIdle(timeoutMs); }

    // The option the page selects for a stored value (0-3, else 0).
    static int OptionOf(int value, int count) { return value >= 0 && value < count ? value : 0; }

  protected:
    void OnCompanionReport(const uint8_t* report, size_t length, uint16_t code,
                           bool receiver) override;

  private:
    // The keyboard's effects that the common preview steps draw; the others
    // show the user colour until the keyboard's own steps draw them.
    LightStep EffectTable(uint8_t effect) const override;
    uint8_t EffectThreshold(uint8_t effect, uint8_t speed) const override {
        return KeyboardEffectThreshold(effect, speed);
    }
    void RunOwnEffect(uint8_t effect) override;
    bool OwnEffectSteady(uint8_t effect) const override { return KeyboardEffectIsSteady(effect); }
    bool FramesWantedUnseen() const override { return Streaming(); }
    uint64_t FrameIntervalMs() const override;
    void OnFramePublished(const std::shared_ptr<const LedFrame>& frame) override;
    void EffectStepA() override;
    void EffectStepB() override;
    void EffectStepC() override;
    // The effect state reset and prepared for `effect` (frame locked inside).
    void ResetEffect(uint8_t effect);
    StreamSendResult SendStreamImage(const LightImage& image);
    void RefreshStreamLeds();
    bool Reachable();
    void ApplyBlock(const KeyboardBlock& block);
    void ApplyCustomColours();
    DeviceCommit CommitSystem(bool writesDevice);
    KeyPositions Positions() const;
    // The position maps for the key table last read or sent, from the map
    // learned before (its file), kept in that file when it changed.
    void RebuildPositionMaps();
    int MacroCount();

    CKeyboardProfiledata profile_;
    std::string profileFileName_ = "Profile1";
    std::vector<KeyEntry> keys_;
    KeyboardSystem system_;
    std::vector<uint8_t> keyTable_;  // as last read or sent; empty until read
    std::vector<uint8_t> ledMap_;
    size_t slotCount_ = 0;
    bool layoutRead_ = false;
    KeyboardPositionMaps maps_;
    KeyboardBlock rawBlock_{};
    std::atomic<uint8_t> activeProfile_{0};
    std::atomic<uint8_t> syncByte17_{0};
    std::atomic<bool> reloadOnSync_{false};
    std::atomic<int> mirrorEffect_{-1};  // the effect the keyboard last showed; -1 none yet

    KeyboardEffectState effects_;  // frame lock
    AudioLightInfo audio_;         // frame lock
    // The host's values for the music and colour-block effects (a leaf lock).
    mutable std::mutex hostMutex_;
    BandValues bands_{};
    std::array<int32_t, 6> colour30_{};
    // The LEDs the stream sends and its length (streamMutex_, a leaf lock).
    mutable std::mutex streamMutex_;
    std::vector<uint8_t> streamLeds_;
    size_t streamBytes_ = 0;
    std::unique_ptr<KeyboardLightStream> stream_;
};
