/*
 * Picks, from a sound card's list of mixer elements, the indices of the microphone's volume and
 * switch and of the monitoring volume and switch. Each pick checks an element's capture or
 * playback abilities and a case-insensitive name test, and takes the first element in list order
 * that passes, so the caller's order settles ties. It also converts levels between a raw integer
 * range and a 0-1 fraction.
 */
#include "audio/mixer_element_choice.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

std::string Lower(std::string text) {
    // Goes through unsigned char because std::tolower on a negative char value is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& name, const char* word) {
    // A substring test, so "Mic Boost" and "Headset Mic" both match "mic"; `word` must already be
    // lower case.
    return Lower(name).find(word) != std::string::npos;
}

bool NamedLikeMicrophone(const std::string& name) {
    return Contains(name, "mic");
}

bool NamedLikeMonitor(const std::string& name) {
    // Any microphone-named element also counts as a monitor, so a "Mic" element with a playback
    // volume serves as the side tone.
    return NamedLikeMicrophone(name) || Contains(name, "side") || Contains(name, "monitor");
}

template <typename Has>
std::optional<size_t> First(const std::vector<MixerElementInfo>& elements, Has has) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (has(elements[i]))
            return i;
    return std::nullopt;
}

}  // namespace

MixerChoice ChooseMixerElements(const std::vector<MixerElementInfo>& elements) {
    MixerChoice c;
    c.micVolume = First(elements, [](const MixerElementInfo& e) {
        return e.captureVolume && NamedLikeMicrophone(e.name);
    });
    if (!c.micVolume)
        c.micVolume = First(elements, [](const MixerElementInfo& e) { return e.captureVolume; });
    // Prefers the volume element's own switch, so mute and level act on the same control.
    if (c.micVolume && elements[*c.micVolume].captureSwitch)
        c.micSwitch = c.micVolume;
    else
        c.micSwitch = First(elements, [](const MixerElementInfo& e) { return e.captureSwitch; });
    // Monitoring has no nameless fallback: a card whose playback volumes are only "PCM" or
    // "Speaker" gets no monitor volume.
    c.monitorVolume = First(elements, [](const MixerElementInfo& e) {
        return e.playbackVolume && NamedLikeMonitor(e.name);
    });
    if (c.monitorVolume && elements[*c.monitorVolume].playbackSwitch)
        c.monitorSwitch = c.monitorVolume;
    else
        c.monitorSwitch = First(elements, [](const MixerElementInfo& e) {
            return e.playbackSwitch && NamedLikeMonitor(e.name);
        });
    return c;
}

double FractionOfRaw(long raw, long minRaw, long maxRaw) {
    // An empty or inverted range gives 0 instead of dividing by zero.
    if (maxRaw <= minRaw)
        return 0;
    const long clamped = std::clamp(raw, minRaw, maxRaw);
    // Example: raw 12 in 0..30 gives 0.4; raw 40 is clamped to 30 and gives 1.0.
    return static_cast<double>(clamped - minRaw) / static_cast<double>(maxRaw - minRaw);
}

long RawOfFraction(double fraction, long minRaw, long maxRaw) {
    // A NaN or infinite fraction, or a range without steps, maps to minRaw.
    if (maxRaw <= minRaw || !std::isfinite(fraction))
        return minRaw;
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Example: 0.5 of -12..30 gives -12 + lround(21.0) = 9. Halves round away from zero, so 0.25
    // of 0..3 (0.75) gives 1.
    return minRaw + std::lround(f * static_cast<double>(maxRaw - minRaw));
}
