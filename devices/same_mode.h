// "deng_same_mode": the effect of one device carried over to every keyboard
// and mouse. Effects are mapped through the five common effects all kinds
// share (light_layout.h); an effect without one carries nothing. Mouse pads
// and headsets only give their effect, they never take one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "devices/device_kind.h"
#include "profiles/profile_records.h"

class CZentrelUSBDevice;

// The light state a `target` device (its light now `current`) takes from a
// `source` device showing `from`: the shared effect with the source's
// brightness, speed, direction, multi-colour flag and colour; the target
// keeps its device-side mode, custom group and previous effect. None when
// nothing carries over.
std::optional<LightInfo> SameModeLight(DeviceKind source, const LightInfo& from, DeviceKind target,
                                       const LightInfo& current);

// Keyboards and mice take the effect; other kinds only give theirs.
bool TakesSameMode(const CZentrelUSBDevice& target);

// On the target's own thread: takes the light the source gave (the same road
// as a lighting edit: light state, profile saved, light settings reloaded,
// settings written). False, changing nothing, when the target's link is not
// open or nothing carries over.
bool ApplySameMode(CZentrelUSBDevice& target, DeviceKind source, const LightInfo& from);
