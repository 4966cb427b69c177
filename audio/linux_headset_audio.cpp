/*
 * Combines the ALSA mixer backend with two PipeWire filters. Capture properties go to the voice
 * changer when it can be reached and otherwise to ALSA, while render properties drive only the
 * equaliser. CreateDeviceList refreshes the card and resolves the sink and source, with overrides
 * first. It unloads a filter whose target changed and loads it again if its switch is on. The
 * settings live in equaliserOn_, gains_, voiceOn_ and voice_, and ApplyEqualiser and ApplyVoice
 * push them to the filters: they load a filter that is not yet wanted, or else update the one
 * running.
 */
#include "audio/linux_headset_audio.h"

#include <cstdlib>

namespace {

// Both ids are the first value of an endpoint id; IsRender and IsCapture check them together with
// the endpoint kind.
constexpr int32_t kRenderId = 1;
constexpr int32_t kCaptureId = 2;
// Indexed by voice_, so selection 2 shifts the voice up 4 semitones.
constexpr int kSemitones[4] = {-7, -4, 4, 7};                 // voices 1-4
constexpr const char* kVoiceFeatures = "131072,0,0,0,0,0,0";  // the voice changer bit
constexpr const char* kNoFeatures = "0,0,0,0,0,0,0";
constexpr const char* kSliderPrefix = "EQ_Slider";
// ParseInt holds every value to this range, including switches and the voice selection, so "25" is
// refused even for Enable_EQ_GFX.
constexpr int kMaxGain = 24;  // dB either way; the filter takes no more

// The band of "EQ_SliderN" (0-9), or -1.
int SliderBand(const std::string& name) {
    if (name.rfind(kSliderPrefix, 0) != 0)
        return -1;
    // Slider numbers are 1-based with one or two digits: "EQ_Slider10" gives band 9, "EQ_Slider03"
    // band 2, "EQ_Slider0" and "EQ_Slider11" give -1.
    const std::string number = name.substr(std::char_traits<char>::length(kSliderPrefix));
    if (number.empty() || number.size() > 2 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int n = std::atoi(number.c_str());
    return n >= 1 && n <= 10 ? n - 1 : -1;
}

bool ParseInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol on "" leaves end at the terminator, which would
    // pass the end test.
    if (text.empty() || *end != '\0' || v < -kMaxGain || v > kMaxGain)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

LinuxHeadsetAudio::LinuxHeadsetAudio(std::string sinkName, std::string sourceName)
    : filters_(std::make_unique<PipeWireFilters>()),
      sinkOverride_(std::move(sinkName)),
      sourceOverride_(std::move(sourceName)) {}

void LinuxHeadsetAudio::CreateDeviceList() {
    alsa_.CreateDeviceList();
    // A sink or source once known is kept while the card is away or its node
    // not made yet: the filters wait for a node of that name and follow it.
    const std::string before = sink_;
    const std::string sink =
        !sinkOverride_.empty() ? sinkOverride_ : filters_->SinkOfCard(alsa_.Card());
    if (!sink.empty())
        sink_ = sink;
    // Another headset (or another sink): the equaliser moves to it.
    if (sink_ != before && filters_->EqualiserWanted())
        filters_->UnloadEqualiser();
    // Runs after the unload above, so a moved equaliser loads again on the new sink with the
    // current gains; it also loads one switched on while it could not be reached.
    if (equaliserOn_ && EqualiserReachable() && !filters_->EqualiserWanted())
        ApplyEqualiser();
    const std::string sourceBefore = source_;
    const std::string source =
        !sourceOverride_.empty() ? sourceOverride_ : filters_->SourceOfCard(alsa_.Card());
    if (!source.empty())
        source_ = source;
    if (source_ != sourceBefore && filters_->VoiceWanted())
        filters_->UnloadVoice();
    // The same for the voice changer: unloaded on a changed source, then loaded again if it is
    // switched on.
    if (voiceOn_ && VoiceReachable() && !filters_->VoiceWanted())
        ApplyVoice();
}

int LinuxHeadsetAudio::GetDeviceCount(AudioFlow flow) {
    if (flow == AudioFlow::Render)
        return alsa_.GetDeviceCount(flow) > 0 || EqualiserReachable() ? 1 : 0;
    return alsa_.GetDeviceCount(flow) > 0 || VoiceReachable() ? 1 : 0;
}

bool LinuxHeadsetAudio::GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) {
    if (index != 0 || GetDeviceCount(flow) == 0)
        return false;
    // Render never takes the ALSA endpoint: its id is always built here with kRenderId.
    if (flow == AudioFlow::Capture && alsa_.GetDeviceById(flow, index, endpoint))
        return true;
    endpoint = {};
    if (flow == AudioFlow::Render)
        endpoint.id = {kRenderId, kEndpointSpeakers, alsa_.Card(), kEndpointActive};
    else
        endpoint.id = {kCaptureId, kEndpointMicrophone, alsa_.Card(), kEndpointActive};
    return true;
}

bool LinuxHeadsetAudio::IsCapture(const AudioEndpoint& e) const {
    return e.id[0] == kCaptureId && e.id[1] == kEndpointMicrophone;
}

int LinuxHeadsetAudio::ApplyVoice() {
    // voiceOn_ keeps its setting here, so CreateDeviceList applies it once the source is found.
    if (!VoiceReachable())
        return kAudioNotAvailable;
    if (!voiceOn_) {
        filters_->UnloadVoice();
        return kAudioOk;
    }
    const int semitones = kSemitones[voice_];
    // Loads the filter when none is wanted yet; otherwise it only retunes the running one.
    if (!filters_->VoiceWanted())
        return filters_->LoadVoice(source_, semitones) ? kAudioOk : kAudioFailed;
    return filters_->SetSemitones(semitones) ? kAudioOk : kAudioFailed;
}

// Returns -1 for names it does not handle so the caller falls back to the ALSA backend.
int LinuxHeadsetAudio::GetVoiceProperty(const std::string& name, std::string& value) {
    if (name == "Enable_MAGICVOICE")
        value = voiceOn_ ? "1" : "0";
    else if (name == "MagicVoice_Selection")
        value = std::to_string(voice_);
    else
        return -1;
    return kAudioOk;
}

int LinuxHeadsetAudio::SetVoiceProperty(const std::string& name, const std::string& value) {
    int number = 0;
    if (name == "Enable_MICECHO")
        return kAudioOk;  // no echo effect runs here: nothing to switch off
    if (name == "Enable_MAGICVOICE") {
        if (!ParseInt(value, number))
            return kAudioFailed;
        // Any nonzero number in range switches it on, "-3" included.
        voiceOn_ = number != 0;
        return ApplyVoice();
    }
    if (name == "MagicVoice_Selection") {
        if (!ParseInt(value, number) || number < 0 || number > 3)
            return kAudioFailed;
        voice_ = number;
        // A selection made while off is kept and applied when the voice changer is switched on.
        return voiceOn_ ? ApplyVoice() : kAudioOk;
    }
    // Returning -1 here, unlike kAudioFailed above, makes SetProperty pass the name on to ALSA.
    return -1;
}

bool LinuxHeadsetAudio::IsRender(const AudioEndpoint& e) const {
    return e.id[0] == kRenderId && e.id[1] == kEndpointSpeakers;
}

int LinuxHeadsetAudio::ApplyEqualiser() {
    if (!EqualiserReachable())
        return kAudioNotAvailable;
    if (!equaliserOn_) {
        filters_->UnloadEqualiser();
        return kAudioOk;
    }
    if (!filters_->EqualiserWanted())
        return filters_->LoadEqualiser(sink_, gains_) ? kAudioOk : kAudioFailed;
    return filters_->SetGains(gains_) ? kAudioOk : kAudioFailed;
}

int LinuxHeadsetAudio::GetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                   std::string& value, const std::vector<int32_t>& extra) {
    if (IsCapture(endpoint)) {
        if (name == "GetSupportFeature") {
            value = VoiceReachable() ? kVoiceFeatures : kNoFeatures;
            return kAudioOk;
        }
        // Voice names are answered here only while the voice changer can be reached; otherwise,
        // and for other names, ALSA answers.
        if (VoiceReachable())
            if (const int r = GetVoiceProperty(name, value); r >= 0)
                return r;
        return alsa_.GetProperty(endpoint, name, value, extra);
    }
    if (!IsRender(endpoint))
        return kAudioNotAvailable;
    if (name == "GetSupportFeature") {
        value = kNoFeatures;
        return kAudioOk;
    }
    // Everything past GetSupportFeature on the render endpoint belongs to the equaliser, so none
    // of it is available without PipeWire and a sink.
    if (!EqualiserReachable())
        return kAudioNotAvailable;
    if (name == "Enable_EQ_GFX") {
        value = equaliserOn_ ? "1" : "0";
        return kAudioOk;
    }
    if (const int band = SliderBand(name); band >= 0) {
        // SliderBand returns 0-9, within the ten entries of gains_.
        value = std::to_string(gains_[static_cast<size_t>(band)]);
        return kAudioOk;
    }
    return kAudioNotAvailable;
}

int LinuxHeadsetAudio::SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                   const std::string& value, const std::vector<int32_t>& extra) {
    if (IsCapture(endpoint)) {
        if (VoiceReachable())
            if (const int r = SetVoiceProperty(name, value); r >= 0)
                return r;
        return alsa_.SetProperty(endpoint, name, value, extra);
    }
    if (!IsRender(endpoint))
        return kAudioNotAvailable;
    if (!EqualiserReachable())
        return kAudioNotAvailable;
    int number = 0;
    if (name == "Enable_EQ_GFX") {
        if (!ParseInt(value, number))
            return kAudioFailed;
        equaliserOn_ = number != 0;
        return ApplyEqualiser();
    }
    if (const int band = SliderBand(name); band >= 0) {
        if (!ParseInt(value, number))
            return kAudioFailed;
        // Stored before applying, so a failed apply still keeps the new gain for the next one.
        gains_[static_cast<size_t>(band)] = number;
        // Bands set while the equaliser is off wait for it to be switched on.
        return equaliserOn_ ? ApplyEqualiser() : kAudioOk;
    }
    return kAudioNotAvailable;
}

std::string LinuxHeadsetAudio::Why(AudioPart part) const {
    if (part == AudioPart::Equaliser) {
        // A missing server is reported before a missing card; an empty string means the part is
        // available.
        if (!filters_->Connected())
            return "hs_audio_unavailable_server";
        return sink_.empty() ? "hs_audio_unavailable_card" : "";
    }
    if (part == AudioPart::VoiceChanger) {
        if (!filters_->Connected())
            return "hs_audio_unavailable_server";
        return source_.empty() ? "hs_audio_unavailable_card" : "";
    }
    if (part == AudioPart::Surround)
        return "hs_audio_unavailable_voice";
    // Every other part except surround is explained by the ALSA backend.
    return alsa_.Why(part);
}
