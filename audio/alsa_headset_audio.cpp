/*
 * Drives the headset card's ALSA mixer. CreateDeviceList finds the card and opens and loads a
 * simple-element mixer on it. It records each active element with its capabilities and lets
 * ChooseMixerElements pick the element indices for microphone volume and switch and for side-tone
 * volume and switch. While the mixer is open, one render and one capture endpoint are offered, and
 * property names are routed to GetLevel and SetLevel. Those two resolve the chosen index through
 * Element and read or write either the capture side or the playback side of that element. Close
 * resets mixer_, elements_, choice_ and card_ together, and HandleEvents closes the mixer when the
 * card goes away; from then on Why reports whyCard_.
 */
#include "audio/alsa_headset_audio.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/headset_card.h"
#include "link/debug_trace.h"

namespace {

// Endpoint kinds stored in id[0] of every endpoint handed out; IsCapture and GetProperty tell the
// two endpoints apart by this value alone.
constexpr int32_t kRenderId = 1;
constexpr int32_t kCaptureId = 2;

// Formats a value with two decimals into a local buffer, so -12.5 becomes "-12.50".
std::string Fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Succeeds when strtod consumed at least one character; text after the number is ignored, so
// "0.5x" yields 0.5.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end != text.c_str();
}

// Appends ALSA's message for the negative error code.
void Trace(const char* what, int err) {
    DebugTrace(std::string("headset mixer: ") + what + ": " + snd_strerror(err));
}

}  // namespace

AlsaHeadsetAudio::~AlsaHeadsetAudio() {
    Close();
}

// Closing the mixer frees its elements, so elements_ and choice_ must be cleared with it or they
// would point at freed elements; whyCard_ is left for the caller to set.
void AlsaHeadsetAudio::Close() {
    if (mixer_)
        snd_mixer_close(mixer_);
    mixer_ = nullptr;
    elements_.clear();
    choice_ = {};
    card_ = -1;
}

void AlsaHeadsetAudio::CreateDeviceList() {
    // Starts from a closed state, so calling this again reopens the card.
    Close();
    const HeadsetCard card = FindHeadsetCard();
    // The search's reason is kept as the answer to Why when no card is found.
    whyCard_ = card.why;
    if (card.number < 0)
        return;
    // The card's control device, for example card 1 gives "hw:1".
    const std::string name = "hw:" + std::to_string(card.number);
    int err = snd_mixer_open(&mixer_, 0);
    if (err < 0) {
        Trace("open", err);
        mixer_ = nullptr;
        whyCard_ = "hs_audio_unavailable_mixer";
        return;
    }
    // The chain stops at the first failing call, and err holds that call's code.
    if ((err = snd_mixer_attach(mixer_, name.c_str())) < 0 ||
        (err = snd_mixer_selem_register(mixer_, nullptr, nullptr)) < 0 ||
        (err = snd_mixer_load(mixer_)) < 0) {
        Trace(name.c_str(), err);
        // Most often the user may not open the card's control device.
        whyCard_ = err == -EACCES || err == -EPERM ? "hs_audio_unavailable_permission"
                                                   : "hs_audio_unavailable_mixer";
        // Frees the partly set up mixer; the reason set just above survives because Close does not
        // touch whyCard_.
        Close();
        return;
    }
    // card_ is set only once the mixer has loaded.
    card_ = card.number;
    std::vector<MixerElementInfo> infos;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
        // Inactive elements are skipped. infos and elements_ are filled in step, so an index
        // chosen from infos names the same element in elements_.
        if (!snd_mixer_selem_is_active(e))
            continue;
        MixerElementInfo info;
        info.name = snd_mixer_selem_get_name(e);
        info.index = snd_mixer_selem_get_index(e);
        info.captureVolume = snd_mixer_selem_has_capture_volume(e) != 0;
        info.captureSwitch = snd_mixer_selem_has_capture_switch(e) != 0;
        info.playbackVolume = snd_mixer_selem_has_playback_volume(e) != 0;
        info.playbackSwitch = snd_mixer_selem_has_playback_switch(e) != 0;
        infos.push_back(info);
        elements_.push_back(e);
    }
    choice_ = ChooseMixerElements(infos);
}

// One device for either flow while the mixer is open.
int AlsaHeadsetAudio::GetDeviceCount(AudioFlow) {
    return mixer_ ? 1 : 0;
}

bool AlsaHeadsetAudio::GetDeviceById(AudioFlow flow, int index, AudioEndpoint& endpoint) {
    // Only index 0 exists.
    if (!mixer_ || index != 0)
        return false;
    endpoint = {};
    if (flow == AudioFlow::Render)
        endpoint.id = {kRenderId, kEndpointSpeakers, card_, kEndpointActive};
    else
        endpoint.id = {kCaptureId, kEndpointMicrophone, card_, kEndpointActive};
    return true;
}

bool AlsaHeadsetAudio::IsCapture(const AudioEndpoint& e) const {
    // Also requires the endpoint's card to match the open one, so an endpoint handed out before
    // the card changed is refused.
    return mixer_ && e.id[0] == kCaptureId && e.id[2] == card_;
}

// Null for an unset choice or for an index beyond the elements of the open mixer.
snd_mixer_elem_t* AlsaHeadsetAudio::Element(const std::optional<size_t>& index) const {
    return index && *index < elements_.size() ? elements_[*index] : nullptr;
}

std::vector<int> AlsaHeadsetAudio::EventFds() const {
    std::vector<int> fds;
    if (!mixer_)
        return fds;
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count <= 0)
        return fds;
    // The library may fill fewer descriptors than it counted, so only the first `got` are used.
    std::vector<pollfd> pfds(static_cast<size_t>(count));
    const int got = snd_mixer_poll_descriptors(mixer_, pfds.data(), static_cast<unsigned>(count));
    for (int i = 0; i < got; ++i)
        fds.push_back(pfds[static_cast<size_t>(i)].fd);
    return fds;
}

bool AlsaHeadsetAudio::HandleEvents() {
    if (!mixer_)
        return false;
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count > 0) {
        std::vector<pollfd> pfds(static_cast<size_t>(count));
        const int got =
            snd_mixer_poll_descriptors(mixer_, pfds.data(), static_cast<unsigned>(count));
        // A zero timeout only checks the current state and never blocks.
        if (got > 0 && poll(pfds.data(), static_cast<nfds_t>(got), 0) > 0) {
            unsigned short revents = 0;
            snd_mixer_poll_descriptors_revents(mixer_, pfds.data(), static_cast<unsigned>(got),
                                               &revents);
            // An error or hangup on the descriptors means the card was unplugged; true is returned
            // so the caller reads the state again.
            if (revents & (POLLERR | POLLNVAL | POLLHUP)) {
                DebugTrace("headset mixer: the card went away");
                Close();
                whyCard_ = "hs_audio_unavailable_card";
                return true;
            }
        }
    }
    // Runs even when poll saw nothing. The result is the number of events handled, and any
    // positive count is reported as a change.
    const int handled = snd_mixer_handle_events(mixer_);
    if (handled < 0) {
        Trace("events", handled);
        Close();
        whyCard_ = "hs_audio_unavailable_card";
        return true;
    }
    return handled > 0;
}

// `what` selects the reading: "scalar" is the fraction of the raw range, "max", "min" and "step"
// are in dB, and any other value gives the current dB. Only the front-left channel is read.
int AlsaHeadsetAudio::GetLevel(bool monitor, const std::string& what, std::string& value) const {
    snd_mixer_elem_t* e = Element(monitor ? choice_.monitorVolume : choice_.micVolume);
    if (!e)
        return kAudioNotAvailable;
    const auto channel = SND_MIXER_SCHN_FRONT_LEFT;
    long minRaw = 0, maxRaw = 0, raw = 0, minDb = 0, maxDb = 0, db = 0;
    // The raw range is needed by both "scalar" and "step".
    int err = monitor ? snd_mixer_selem_get_playback_volume_range(e, &minRaw, &maxRaw)
                      : snd_mixer_selem_get_capture_volume_range(e, &minRaw, &maxRaw);
    if (err < 0)
        return kAudioFailed;
    if (what == "scalar") {
        err = monitor ? snd_mixer_selem_get_playback_volume(e, channel, &raw)
                      : snd_mixer_selem_get_capture_volume(e, channel, &raw);
        if (err < 0)
            return kAudioFailed;
        value = Fixed2(FractionOfRaw(raw, minRaw, maxRaw));
        return kAudioOk;
    }
    // ALSA gives dB in hundredths.
    err = monitor ? snd_mixer_selem_get_playback_dB_range(e, &minDb, &maxDb)
                  : snd_mixer_selem_get_capture_dB_range(e, &minDb, &maxDb);
    if (err < 0)
        return kAudioFailed;  // the element has no dB scale
    // For example, a maximum of -1200 gives "-12.00".
    if (what == "max")
        value = Fixed2(static_cast<double>(maxDb) / 100);
    else if (what == "min")
        value = Fixed2(static_cast<double>(minDb) / 100);
    else if (what == "step")
        value = Fixed2(maxRaw > minRaw ? static_cast<double>(maxDb - minDb) / 100 /
                                             static_cast<double>(maxRaw - minRaw)
                                       : 0);
    else {
        err = monitor ? snd_mixer_selem_get_playback_dB(e, channel, &db)
                      : snd_mixer_selem_get_capture_dB(e, channel, &db);
        if (err < 0)
            return kAudioFailed;
        value = Fixed2(static_cast<double>(db) / 100);
    }
    return kAudioOk;
}

// The value is parsed before the element is looked up, so text that is not a number fails even
// where no element exists.
int AlsaHeadsetAudio::SetLevel(bool monitor, const std::string& what, const std::string& value) {
    double number = 0;
    if (!ParseNumber(value, number))
        return kAudioFailed;
    if (what == "mute") {
        snd_mixer_elem_t* e = Element(monitor ? choice_.monitorSwitch : choice_.micSwitch);
        if (!e)
            return kAudioNotAvailable;
        // For example, "1" (mute) writes 0 to the switch on every channel.
        const int on = number != 0 ? 0 : 1;  // the switch is on when not muted
        const int err = monitor ? snd_mixer_selem_set_playback_switch_all(e, on)
                                : snd_mixer_selem_set_capture_switch_all(e, on);
        if (err < 0)
            Trace("switch", err);
        return err < 0 ? kAudioFailed : kAudioOk;
    }
    snd_mixer_elem_t* e = Element(monitor ? choice_.monitorVolume : choice_.micVolume);
    if (!e)
        return kAudioNotAvailable;
    int err = 0;
    if (what == "scalar") {
        long minRaw = 0, maxRaw = 0;
        err = monitor ? snd_mixer_selem_get_playback_volume_range(e, &minRaw, &maxRaw)
                      : snd_mixer_selem_get_capture_volume_range(e, &minRaw, &maxRaw);
        if (err >= 0) {
            // RawOfFraction maps the fraction onto the element's raw range, and the result is
            // written to all channels.
            const long raw = RawOfFraction(number, minRaw, maxRaw);
            err = monitor ? snd_mixer_selem_set_playback_volume_all(e, raw)
                          : snd_mixer_selem_set_capture_volume_all(e, raw);
        }
    } else {
        // The value is taken as dB and sent in hundredths, so -12.5 becomes -1250.
        const long db = std::lround(number * 100);
        err = monitor ? snd_mixer_selem_set_playback_dB_all(e, db, 0)
                      : snd_mixer_selem_set_capture_dB_all(e, db, 0);
    }
    if (err < 0)
        Trace("volume", err);
    return err < 0 ? kAudioFailed : kAudioOk;
}

int AlsaHeadsetAudio::GetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                  std::string& value, const std::vector<int32_t>&) {
    // The render endpoint and stale endpoints answer only the feature query, and only the render
    // endpoint answers even that.
    if (!IsCapture(endpoint)) {
        // The render endpoint lists its features: none of the chip's effects.
        if (mixer_ && endpoint.id[0] == kRenderId && name == "GetSupportFeature") {
            value = "0,0,0,0,0,0,0";
            return kAudioOk;
        }
        return kAudioNotAvailable;
    }
    if (name == "GetSupportFeature") {
        value = "0,0,0,0,0,0,0";
        return kAudioOk;
    }
    // The "AA" and "GetAA" prefixes select the side tone and are stripped, so both sides share
    // names. For example, "GetAAMaxVol" becomes "GetMaxVol" and "AAMuteControl" becomes
    // "MuteControl".
    const bool monitor = name.rfind("AA", 0) == 0 || name.rfind("GetAA", 0) == 0;
    std::string base = name;
    if (name.rfind("GetAA", 0) == 0)
        base = "Get" + name.substr(5);
    else if (monitor)
        base = name.substr(2);
    if (base == "MuteControl") {
        snd_mixer_elem_t* e = Element(monitor ? choice_.monitorSwitch : choice_.micSwitch);
        if (!e)
            return kAudioNotAvailable;
        // Reported inverted: a switch that is off reads as "1" (muted).
        int on = 1;
        const int err = monitor
                            ? snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)
                            : snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        if (err < 0)
            return kAudioFailed;
        value = on ? "0" : "1";
        return kAudioOk;
    }
    if (base == "VolumeScalarControl")
        return GetLevel(monitor, "scalar", value);
    // "db" falls through to GetLevel's current-dB branch.
    if (base == "VolumeControl")
        return GetLevel(monitor, "db", value);
    if (base == "GetMaxVol")
        return GetLevel(monitor, "max", value);
    if (base == "GetMinVol")
        return GetLevel(monitor, "min", value);
    if (base == "GetVolStep")
        return GetLevel(monitor, "step", value);
    return kAudioNotAvailable;
}

int AlsaHeadsetAudio::SetProperty(const AudioEndpoint& endpoint, const std::string& name,
                                  const std::string& value, const std::vector<int32_t>&) {
    // Only the capture endpoint of the open card accepts changes.
    if (!IsCapture(endpoint))
        return kAudioNotAvailable;
    // Only the "AA" prefix is recognised here, since every settable name lacks "Get".
    const bool monitor = name.rfind("AA", 0) == 0;
    const std::string base = monitor ? name.substr(2) : name;
    if (base == "MuteControl")
        return SetLevel(monitor, "mute", value);
    if (base == "VolumeScalarControl")
        return SetLevel(monitor, "scalar", value);
    if (base == "VolumeControl")
        return SetLevel(monitor, "db", value);
    return kAudioNotAvailable;
}

// An empty string means the part is available. Without a mixer, every part reports the card's
// reason.
std::string AlsaHeadsetAudio::Why(AudioPart part) const {
    if (!mixer_)
        return whyCard_;
    switch (part) {
        case AudioPart::Microphone:
            return choice_.micVolume ? "" : "hs_audio_unavailable_element";
        case AudioPart::Monitoring:
            return choice_.monitorVolume ? "" : "hs_audio_unavailable_sidetone";
        case AudioPart::Equaliser:
        case AudioPart::VoiceChanger:
        case AudioPart::Surround:
            return "hs_audio_unavailable_server";
    }
    // Reached only for a part value outside the cases listed.
    return "";
}
