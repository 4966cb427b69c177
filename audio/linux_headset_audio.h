// The headset's sound on Linux: the microphone and its monitoring on the
// sound card's mixer (AlsaHeadsetAudio), the equaliser as a PipeWire filter in
// front of the headset's sink while "Enable_EQ_GFX" is on, and the voice
// changer as a PipeWire filter behind the headset's microphone (a virtual
// source) while "Enable_MAGICVOICE" is on (PipeWireFilters). The render
// endpoint carries "Enable_EQ_GFX" and "EQ_Slider1"-"EQ_Slider10" when a
// PipeWire server runs and the headset's sink is known; the capture endpoint
// "Enable_MAGICVOICE", "MagicVoice_Selection" (voices 0-3: -7, -4, +4, +7
// semitones) and "Enable_MICECHO" when its source is known. Virtual surround
// stays not available.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/alsa_headset_audio.h"
#include "audio/pipewire_filters.h"
#include "devices/headset_audio.h"

class LinuxHeadsetAudio final : public HeadsetAudio {
  public:
    // sinkName: the sink the equaliser goes in front of; "" for the sink of
    // the headset's sound card.
    // sourceName likewise: the source the voice changer takes the voice from.
    explicit LinuxHeadsetAudio(std::string sinkName = {}, std::string sourceName = {});

    int Init() override { return 0; }
    // Finds the card and its sink again; a running equaliser moves to a new
    // sink. While the card is away the filters keep to the sink and source
    // last found and come back with them (PipeWireFilters).
    void CreateDeviceList() override;
    int GetDeviceCount(AudioFlow flow) override;
    bool GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) override;
    int GetProperty(const AudioEndpoint& endpoint, const std::string& name, std::string& value,
                    const std::vector<int32_t>& extra) override;
    int SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                    const std::string& value, const std::vector<int32_t>& extra) override;
    std::string Why(AudioPart part) const override;

    std::vector<int> EventFds() const { return alsa_.EventFds(); }
    bool HandleEvents() { return alsa_.HandleEvents(); }

  private:
    bool IsRender(const AudioEndpoint& e) const;
    bool IsCapture(const AudioEndpoint& e) const;
    bool EqualiserReachable() const { return filters_->Connected() && !sink_.empty(); }
    bool VoiceReachable() const { return filters_->Connected() && !source_.empty(); }
    int ApplyEqualiser();
    int ApplyVoice();
    int GetVoiceProperty(const std::string& name, std::string& value);
    int SetVoiceProperty(const std::string& name, const std::string& value);

    AlsaHeadsetAudio alsa_;
    std::unique_ptr<PipeWireFilters> filters_;
    std::string sinkOverride_, sourceOverride_;
    std::string sink_;    // the sink the equaliser goes in front of ("" unknown)
    std::string source_;  // the source the voice changer takes ("" unknown)
    bool equaliserOn_ = false;
    bool voiceOn_ = false;
    int voice_ = 0;  // 0-3
    std::vector<int> gains_ = std::vector<int>(10, 0);
};
