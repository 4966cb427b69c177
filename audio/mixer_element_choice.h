// Which mixer elements of the headset's sound card carry the microphone and
// its monitoring (side tone). Found by what an element can do, not only by
// its name: the headset's chip calls its microphone "Mic" (controls "Mic
// Capture Volume", "Mic Playback Volume" for the side tone), a plain USB audio
// function calls it "Capture Volume". Plain data, so it is tested without a card.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct MixerElementInfo {
    std::string name;  // the simple element's name
    unsigned index = 0;
    bool captureVolume = false, captureSwitch = false;
    bool playbackVolume = false, playbackSwitch = false;
};

struct MixerChoice {
    std::optional<size_t> micVolume, micSwitch;          // capture
    std::optional<size_t> monitorVolume, monitorSwitch;  // playback of the microphone
};

// Microphone: the first element with a capture volume, one named like a
// microphone ("Mic") before any other; its switch the same element's capture
// switch, else the first capture switch. Monitoring: a playback volume (and
// switch) of an element named like a microphone or a side tone; absent when
// the card has none (speaker or PCM volumes never count).
MixerChoice ChooseMixerElements(const std::vector<MixerElementInfo>& elements);

// A level as a fraction 0-1 of a raw range and back (rounded; outside the
// range clamped). A range without steps is 0.
double FractionOfRaw(long raw, long minRaw, long maxRaw);
long RawOfFraction(double fraction, long minRaw, long maxRaw);
