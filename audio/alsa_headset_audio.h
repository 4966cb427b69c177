// The headset's microphone and its monitoring through the ALSA mixer of the
// headset's own sound card (found by its USB ids). Offers one capture
// endpoint (kind 2) and one render endpoint (kind 1) while the card is there:
//   capture: "GetMaxVol", "GetMinVol", "GetVolStep" (dB), "VolumeControl" (dB),
//            "VolumeScalarControl" (0-1), "MuteControl" (1 = muted) on the
//            capture volume and switch; the "AA..." equivalents on the side
//            tone (the microphone's playback volume and switch) when the card
//            has one;
//   render:  nothing of its own (the equaliser is the sound server's).
// Every other property is not available. Changes made by other mixers arrive
// as mixer events: the caller watches EventFds in its main loop and calls
// HandleEvents when one is readable (no polling).
#pragma once

#include <string>
#include <vector>

#include "audio/mixer_element_choice.h"
#include "devices/headset_audio.h"

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

class AlsaHeadsetAudio final : public HeadsetAudio {
  public:
    AlsaHeadsetAudio() = default;
    ~AlsaHeadsetAudio() override;
    AlsaHeadsetAudio(const AlsaHeadsetAudio&) = delete;
    AlsaHeadsetAudio& operator=(const AlsaHeadsetAudio&) = delete;

    int Init() override { return 0; }
    // Finds the card again and opens its mixer (the card may have come or gone).
    void CreateDeviceList() override;
    int GetDeviceCount(AudioFlow flow) override;
    bool GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) override;
    int GetProperty(const AudioEndpoint& endpoint, const std::string& name, std::string& value,
                    const std::vector<int32_t>& extra) override;
    int SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                    const std::string& value, const std::vector<int32_t>& extra) override;
    std::string Why(AudioPart part) const override;

    int Card() const { return card_; }
    // The mixer's descriptors to watch for reading (empty without a mixer).
    std::vector<int> EventFds() const;
    // Takes the mixer's pending events; true when an element changed (or the
    // card went away: the mixer is then closed).
    bool HandleEvents();

  private:
    void Close();
    bool IsCapture(const AudioEndpoint& e) const;
    snd_mixer_elem_t* Element(const std::optional<size_t>& index) const;
    int GetLevel(bool monitor, const std::string& what, std::string& value) const;
    int SetLevel(bool monitor, const std::string& what, const std::string& value);

    snd_mixer_t* mixer_ = nullptr;
    int card_ = -1;
    std::string whyCard_ = "hs_audio_unavailable_card";
    std::vector<snd_mixer_elem_t*> elements_;
    MixerChoice choice_;
};
