// A simulated audio chip behind the headset's audio-control layer: render and
// capture endpoints, each with named properties held as text. A property the
// endpoint does not have is "not available"; one listed in `failing` exists
// but every call on it fails. Every set is recorded, so tests see what the
// headset object asked of the layer and in which order. Used by the tests and
// by `--simulate`.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "devices/headset_audio.h"

class SimHeadsetAudio final : public HeadsetAudio {
  public:
    struct Endpoint {
        AudioEndpoint identity;
        std::map<std::string, std::string> properties;
    };
    struct SetCall {
        AudioFlow flow;
        std::string name, value;
        std::vector<int32_t> extra;
        bool operator==(const SetCall&) const = default;
    };

    // The headset's chip: one speaker endpoint (kind 1) and one microphone
    // (kind 2, with the voice changer feature), microphone level 0.50 of
    // -12..+30 dB, monitoring, equaliser and voice properties.
    SimHeadsetAudio();

    int Init() override { return initResult; }
    void CreateDeviceList() override {}
    int GetDeviceCount(AudioFlow flow) override;
    bool GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) override;
    int GetProperty(const AudioEndpoint& endpoint, const std::string& name, std::string& value,
                    const std::vector<int32_t>& extra) override;
    int SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                    const std::string& value, const std::vector<int32_t>& extra) override;
    std::string Why(AudioPart part) const override;

    // The sets so far, and forgetting them.
    std::vector<SetCall> Sets() const;
    void ClearSets();
    // The value a property holds now ("" when missing).
    std::string Value(AudioFlow flow, const std::string& name) const;

    int initResult = 0;
    std::vector<Endpoint> render, capture;
    std::set<std::string> failing;

  private:
    Endpoint* Find(const AudioEndpoint& identity, AudioFlow& flow);

    mutable std::mutex mutex_;
    std::vector<SetCall> sets_;
};
