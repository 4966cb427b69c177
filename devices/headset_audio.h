// The headset's audio-control layer as the headset object uses it: the
// endpoints of the audio chip's driver and their named properties ("MuteControl",
// "VolumeScalarControl", "EQ_Slider1", ...), read and set as text. Declared here
// so that the headset object stays toolkit- and platform-free; the layers
// behind it (the sound card's mixer, the sound server's filters, a simulated
// chip for tests) live in audio/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class AudioFlow { Render = 0, Capture = 1 };

// One endpoint as the layer lists it: four values (the second is the
// endpoint's kind, the fourth its state) and the three feature values taken
// from its "GetSupportFeature" list (items 0, 4 and 6).
struct AudioEndpoint {
    std::array<int32_t, 4> id{};
    std::array<int32_t, 3> features{};
    int32_t Kind() const { return id[1]; }
    int32_t State() const { return id[3]; }
    bool Empty() const { return id == std::array<int32_t, 4>{}; }
};

// Endpoint kinds and the state of an active endpoint.
inline constexpr int32_t kEndpointSpeakers = 1;
inline constexpr int32_t kEndpointMicrophone = 2;
inline constexpr int32_t kEndpointHeadphones = 4;
inline constexpr int32_t kEndpointDigital = 7;
inline constexpr int32_t kEndpointHeadset = 12;
inline constexpr int32_t kEndpointActive = 1;

// Results of the layer's calls.
inline constexpr int kAudioOk = 0;
inline constexpr int kAudioFailed = 1;        // the property exists but the call failed
inline constexpr int kAudioNotAvailable = 2;  // no such property on this system (see Why)

// The parts of the sound settings, for telling the user which one is missing.
enum class AudioPart { Microphone, Monitoring, Equaliser, VoiceChanger, Surround };

class HeadsetAudio {
  public:
    virtual ~HeadsetAudio() = default;
    // 0 when the layer is ready.
    virtual int Init() = 0;
    // Builds the endpoint list the next two calls enumerate.
    virtual void CreateDeviceList() = 0;
    virtual int GetDeviceCount(AudioFlow flow) = 0;
    // False when there is no endpoint `index`.
    virtual bool GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) = 0;
    // `extra` is the call's extra argument (-1, 0, 1, or three values for the
    // surround effect). A get fills `value` with the value as text (numbers as
    // decimals, levels as decimal fractions); a set takes it as text.
    virtual int GetProperty(const AudioEndpoint& endpoint, const std::string& name,
                            std::string& value, const std::vector<int32_t>& extra) = 0;
    virtual int SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                            const std::string& value, const std::vector<int32_t>& extra) = 0;
    // Why a part cannot be used ("" when it can): a language id of the
    // reason, shown by the sound editors.
    virtual std::string Why(AudioPart part) const = 0;
};

// No audio control at all: no endpoints, every property not available.
class NoHeadsetAudio final : public HeadsetAudio {
  public:
    int Init() override { return 0; }
    void CreateDeviceList() override {}
    int GetDeviceCount(AudioFlow) override { return 0; }
    bool GetDeviceById(AudioFlow, int, AudioEndpoint&) override { return false; }
    int GetProperty(const AudioEndpoint&, const std::string&, std::string&,
                    const std::vector<int32_t>&) override {
        return kAudioNotAvailable;
    }
    int SetProperty(const AudioEndpoint&, const std::string&, const std::string&,
                    const std::vector<int32_t>&) override {
        return kAudioNotAvailable;
    }
    std::string Why(AudioPart) const override { return "hs_audio_unavailable_none"; }
};
