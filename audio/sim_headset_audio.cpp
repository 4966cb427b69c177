/*
 * Simulates in memory the audio-control layer of the headset's chip: render and capture endpoints
 * whose properties are text in maps. Gets and sets check the endpoint and property names first.
 * Sets of names in `failing` are logged but change nothing. The chip's dB readings are updated
 * when a level is set. A mutex guards the property calls and the log of sets, while tests fill
 * `render`, `capture` and `failing` directly.
 */
#include "audio/sim_headset_audio.h"

#include <cstdio>
#include <cstdlib>

namespace {

AudioEndpoint Identity(int32_t id, int32_t kind, int32_t state) {
    AudioEndpoint e;
    e.id = {id, kind, 0, state};
    return e;
}

// The level as the chip answers it in dB for a fraction.
std::string DbOf(const std::string& fraction, double minDb, double maxDb) {
    char text[32];
    // Linear mapping: "0.50" in -12..30 gives -12 + 0.5 * 42 = "9.00". Text that strtod cannot
    // read counts as 0 and gives minDb.
    std::snprintf(text, sizeof text, "%.2f",
                  minDb + std::strtod(fraction.c_str(), nullptr) * (maxDb - minDb));
    return text;
}

}  // namespace

SimHeadsetAudio::SimHeadsetAudio() {
    Endpoint speakers{Identity(1, kEndpointSpeakers, kEndpointActive), {}};
    speakers.properties = {
        {"GetSupportFeature", "3,0,0,0,1,0,2"},
        {"Enable_EQ_GFX", "0"},
        {"Enable_RFX_GFX", "0"},
        {"RFX_ENVIRONMENT", "0"},
        {"RFX_ROOMSIZE", "0"},
        {"VirtualSurroundEffectControl", "0"},
    };
    // Adds EQ_Slider1 to EQ_Slider10, each at "0".
    for (int band = 1; band <= 10; ++band)
        speakers.properties["EQ_Slider" + std::to_string(band)] = "0";
    Endpoint microphone{Identity(2, kEndpointMicrophone, kEndpointActive), {}};
    microphone.properties = {
        {"GetSupportFeature", "131072,0,0,0,0,0,0"},
        {"GetMaxVol", "30.00"},
        {"GetMinVol", "-12.00"},
        {"GetVolStep", "0.50"},
        {"VolumeControl", "9.00"},
        {"VolumeScalarControl", "0.50"},
        {"MuteControl", "0"},
        {"GetAAMaxVol", "0.00"},
        {"GetAAMinVol", "-40.00"},
        {"GetAAVolStep", "1.00"},
        {"AAVolumeControl", "-20.00"},
        {"AAVolumeScalarControl", "0.50"},
        {"AAMuteControl", "1"},
        {"Enable_ENC_LFX", "0"},
        {"Enable_MAGICVOICE", "0"},
        {"Enable_MICECHO", "1"},
        {"MagicVoice_Selection", "0"},
    };
    render.push_back(speakers);
    capture.push_back(microphone);
}

int SimHeadsetAudio::GetDeviceCount(AudioFlow flow) {
    return static_cast<int>((flow == AudioFlow::Render ? render : capture).size());
}

bool SimHeadsetAudio::GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) {
    const std::vector<Endpoint>& list = flow == AudioFlow::Render ? render : capture;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return false;
    endpoint = list[static_cast<size_t>(index)].identity;
    return true;
}

SimHeadsetAudio::Endpoint* SimHeadsetAudio::Find(const AudioEndpoint& identity, AudioFlow& flow) {
    // An empty identity never matches. Render endpoints are searched before capture ones, and
    // `flow` reports which list held the match.
    if (identity.Empty())
        return nullptr;
    for (Endpoint& e : render)
        if (e.identity.id == identity.id) {
            flow = AudioFlow::Render;
            return &e;
        }
    for (Endpoint& e : capture)
        if (e.identity.id == identity.id) {
            flow = AudioFlow::Capture;
            return &e;
        }
    return nullptr;
}

int SimHeadsetAudio::GetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                 std::string& value, const std::vector<int32_t>&) {
    std::lock_guard lock(mutex_);
    AudioFlow flow{};
    Endpoint* e = Find(endpoint, flow);
    // An unknown endpoint or property is checked before `failing`, so a failing name on an
    // endpoint that lacks it still gives "not available".
    if (!e || !e->properties.count(name))
        return kAudioNotAvailable;
    if (failing.count(name))
        return kAudioFailed;
    value = e->properties[name];
    return kAudioOk;
}

int SimHeadsetAudio::SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                 const std::string& value, const std::vector<int32_t>& extra) {
    std::lock_guard lock(mutex_);
    AudioFlow flow{};
    Endpoint* e = Find(endpoint, flow);
    if (!e || !e->properties.count(name))
        return kAudioNotAvailable;
    // Logged before the failure check, so failed sets appear in Sets() while the stored value
    // stays unchanged.
    sets_.push_back({flow, name, value, extra});
    if (failing.count(name))
        return kAudioFailed;
    e->properties[name] = value;
    // The chip's dB readings follow the levels.
    if (name == "VolumeScalarControl" && e->properties.count("VolumeControl"))
        e->properties["VolumeControl"] = DbOf(value, -12, 30);
    if (name == "AAVolumeScalarControl" && e->properties.count("AAVolumeControl"))
        e->properties["AAVolumeControl"] = DbOf(value, -40, 0);
    return kAudioOk;
}

std::string SimHeadsetAudio::Why(AudioPart) const {
    // Gives a reason only when both lists are empty, whatever the part.
    return render.empty() && capture.empty() ? "hs_audio_unavailable_card" : "";
}

std::vector<SimHeadsetAudio::SetCall> SimHeadsetAudio::Sets() const {
    std::lock_guard lock(mutex_);
    return sets_;
}

void SimHeadsetAudio::ClearSets() {
    std::lock_guard lock(mutex_);
    sets_.clear();
}

std::string SimHeadsetAudio::Value(AudioFlow flow, const std::string& name) const {
    std::lock_guard lock(mutex_);
    // The first endpoint of that flow holding the name wins; no identity is needed.
    for (const Endpoint& e : flow == AudioFlow::Render ? render : capture) {
        const auto it = e.properties.find(name);
        if (it != e.properties.end())
            return it->second;
    }
    return {};
}
