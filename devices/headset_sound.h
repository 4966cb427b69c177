// The headset's sound side: the endpoints of its audio chip chosen once, the
// properties probed and read at start, and every sound edit of the sound
// editors turned into property sets, the headset-system record and the
// profile. Toolkit-free; the audio-control layer is injected (HeadsetAudio).
// Runs on the headset's device thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devices/headset_audio.h"
#include "profiles/hs6533_profile_data.h"
#include "profiles/setting_sections.h"

inline constexpr int kEqTypeUser = 13;  // the user equaliser; 1-12 are the presets
inline constexpr int kEqPresetCount = 12;
inline constexpr size_t kMaxCustomEqualisers = 20;
inline constexpr int kVoiceCount = 4;
inline constexpr int32_t kFeatureMagicVoice = 0x20000;  // capture feature value 0: voice changer

// The ten band gains of preset 1-12 (empty for any other type).
std::vector<int> EqPresetBands(int type);

// The render endpoint to use among `endpoints` (index, or -1): the first
// active one of kind 1, else 12, else 7, else 4.
int ChooseRenderEndpoint(const std::vector<AudioEndpoint>& endpoints);
// The first capture endpoint of kind 2 (index, or -1).
int ChooseCaptureEndpoint(const std::vector<AudioEndpoint>& endpoints);

// A level range in dB as the layer reports it.
struct DbRange {
    double minDb = 0, maxDb = 0, stepDb = 0;
};

struct HeadsetSoundState {
    HeadsetSystem system;   // the headset-system record
    bool micMuted = false;  // last states read or set
    bool monitorMuted = false;
    std::vector<int> bands;  // the ten band values the editor shows
    std::vector<std::wstring> customNames;
    int customSelection = -1;         // the selected user equaliser, -1 none
    bool customPanel = false;         // the user-equaliser panel is shown
    std::optional<DbRange> micRange;  // unset: not read
    std::optional<DbRange> monitorRange;
    std::string micDbText;  // "%.2f" of the level in dB, "" when unknown
    std::string monitorDbText;
    AudioEndpoint render, capture;
    bool started = false;
    // Language id of why each part is unavailable ("" when it is available).
    std::string whyMic, whyMonitor, whyEq, whyVoice;
    std::string message;  // the last message of the start ("" none)
};

// Save results.
inline constexpr int kCustomEqSaved = 1;
inline constexpr int kCustomEqDuplicate = 0;  // the main window shows "message_text_5"
inline constexpr int kCustomEqRefused = -1;

class HeadsetSound {
  public:
    explicit HeadsetSound(CHs6533Profiledata& profile) : profile_(profile) {}

    // The layer to use (null: none). Kept by the caller.
    void SetAudio(HeadsetAudio* audio);
    const HeadsetSoundState& State() const { return state_; }

    // The record, the user equalisers and the bands of the profile's equaliser
    // type (the user equaliser's when it is 13).
    void LoadFromProfile();
    // Once per page build: choose the endpoints, probe the properties, read the
    // current state into the record. Returns the layer's Init result.
    int StartAudio();
    // The current state read again (another program changed it).
    void Reread() { ReadState(); }

    // Sound edits; each stores the record in the profile and saves it.
    // Results: kAudioOk, or what the layer answered to the set.
    int SetMicLevel(int level);
    int ToggleMic();
    int SetMonitorLevel(int level);
    int ToggleMonitor();
    int SelectEqType(int type);  // 1-12 presets, 13 the user equaliser
    int SelectCustomEq(int index);
    int MoveBand(int band, int gain);  // band 0-9
    int ToggleMagic();
    int SelectVoice(int voice);  // 1-4

    // The user equalisers (nothing is sent to the layer).
    int SaveCustomEq(const std::wstring& newName);
    void DeleteCustomEq();

  private:
    int Get(const AudioEndpoint& e, const char* name, std::string& value,
            std::vector<int32_t> extra = {});
    int Set(const AudioEndpoint& e, const std::string& name, const std::string& value,
            std::vector<int32_t> extra = {});
    void ReadFeatures(AudioEndpoint& e);
    void Probe();
    void ReadState();
    std::optional<DbRange> ReadRange(const char* maxName, const char* minName,
                                     const char* stepName);
    std::string DbText(const char* name, int32_t extra);
    int SendBands();
    void StoreRecord();
    void UpdateAvailability();

    CHs6533Profiledata& profile_;
    NoHeadsetAudio none_;
    HeadsetAudio* audio_ = &none_;
    HeadsetSoundState state_;
};
