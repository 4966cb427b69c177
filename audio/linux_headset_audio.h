// The headset's sound on Linux: the microphone and its monitoring on the
// sound card's mixer (AlsaHeadsetAudio), the equaliser as a PipeWire filter in
// front of the headset's sink (PipeWireFilters) while "Enable_EQ_GFX" is on.
// The render endpoint carries "Enable_EQ_GFX" and "EQ_Slider1"-"EQ_Slider10"
// when a PipeWire server runs and the headset's sink is known. The voice
// changer and virtual surround stay not available.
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
    explicit LinuxHeadsetAudio(std::string sinkName = {});

    int Init() override { return 0; }
    // Finds the card and its sink again; a running equaliser moves to the new sink.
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
    bool EqualiserReachable() const { return filters_->Connected() && !sink_.empty(); }
    int ApplyEqualiser();

    AlsaHeadsetAudio alsa_;
    std::unique_ptr<PipeWireFilters> filters_;
    std::string sinkOverride_;
    std::string sink_;  // the sink the equaliser goes in front of ("" unknown)
    bool equaliserOn_ = false;
    std::vector<int> gains_ = std::vector<int>(10, 0);
};
