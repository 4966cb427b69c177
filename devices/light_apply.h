// The lighting editor's road to a device: what the panel shows of the device,
// read on the device's thread, and every change taken as light state →
// profile → save → light settings reloaded → settings written, with the
// light pause cleared so that the preview draws again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "devices/device_commit.h"
#include "devices/light_layout.h"
#include "profiles/profile_records.h"

class CZentrelUSBDevice;

struct LightEditorData {
    bool valid = false;  // the device keeps a profile
    int panelType = kLightPanelOther;
    LightInfo light;
    AudioLightInfo audio;
    std::vector<std::string> effectNames;  // UTF-8
    std::vector<bool> visible;
    std::vector<int> modes;
    std::vector<std::string> customNames;
    std::vector<bool> playsCustom;  // per effect number 0-255: the custom runner plays it
    int customItem = -1;            // the profile's "CustomItem"
    std::vector<LightListItem> overlays;
    size_t ledCount = 0;
};

// On the device's thread.
LightEditorData ReadLightEditorData(CZentrelUSBDevice& device);

// The light state `light` taken by the device, its profile saved, its light
// settings reloaded and its settings written. A device without a profile
// saves nothing (EINVAL) and writes nothing. The profile's "CustomItem" is
// kept while the effect stays the same and dropped with another effect.
DeviceCommit ApplyLightInfo(CZentrelUSBDevice& device, const LightInfo& light);
// The same with the user-defined effect "CustomItem" (-1: none) set as well.
DeviceCommit ApplyLightInfo(CZentrelUSBDevice& device, const LightInfo& light, int customItem);
// The audio-light record kept in the profile (nothing is written to the device).
DeviceCommit ApplyAudioLight(CZentrelUSBDevice& device, const AudioLightInfo& audio);
// The per-LED overlay list kept in the profile ("LightList") and drawn from
// the light settings reload on; the device's memory holds no overlays.
DeviceCommit ApplyOverlayList(CZentrelUSBDevice& device, const std::vector<LightListItem>& items);

// The overlay item modes the editor offers; kOverlayNone draws nothing.
inline constexpr uint8_t kOverlayBreathing = 0;
inline constexpr uint8_t kOverlayStatic = 1;
inline constexpr uint8_t kOverlayFlash = 2;
inline constexpr uint8_t kOverlaySpectrum = 3;
inline constexpr uint8_t kOverlayOff = 4;
inline constexpr uint8_t kOverlayNone = 255;

// The overlay list with `item` at each LED of `leds` (the list grows to the
// highest LED, new places with kOverlayNone). LEDs at or past ledCount are
// refused (false, nothing changed).
bool SetOverlayItems(std::vector<LightListItem>& list, const std::vector<size_t>& leds,
                     const LightListItem& item, size_t ledCount);
