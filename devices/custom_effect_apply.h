// The user-defined effects of a device changed on its thread: the library
// and step files (under the device folder's lock), the device's lists read
// again, and the profile's choice kept on the effect it names. Results are 0
// or the errno values of the library (custom_effect_library.h).
#pragma once

#include <string>
#include <vector>

#include "devices/device_commit.h"
#include "profiles/profile_records.h"

class CZentrelUSBDevice;

struct CustomEffectChange {
    int result = 0;
    int index = -1;        // the effect's place in the row (a new effect's)
    std::string guid;      // a new effect's id
    bool applied = false;  // the light state changed with it (see commit)
    DeviceCommit commit;
};

// A new effect `name` with one default step at the end of the device's row.
CustomEffectChange CreateDeviceCustomEffect(CZentrelUSBDevice& device, const std::string& name);
CustomEffectChange RenameDeviceCustomEffect(CZentrelUSBDevice& device, int index,
                                            const std::string& name);
// The steps of an effect (empty with *result set when it cannot be read).
std::vector<EffectStep> ReadDeviceCustomEffect(CZentrelUSBDevice& device, int index,
                                               int* result = nullptr);
// The steps written; a device playing the effect plays them from now on.
CustomEffectChange SaveDeviceCustomEffect(CZentrelUSBDevice& device, int index,
                                          const std::vector<EffectStep>& steps);
// The effect deleted. A device playing it falls back to its first shown
// built-in effect; one playing a later effect of the row keeps playing that
// one (its place moves down by one).
CustomEffectChange DeleteDeviceCustomEffect(CZentrelUSBDevice& device, int index);

// The device plays effect `index` (as the effect list selects it), applied
// as every light edit is.
CustomEffectChange PlayDeviceCustomEffect(CZentrelUSBDevice& device, int index);

// The place of the user-defined effect the device plays, or -1.
int PlayedCustomEffect(CZentrelUSBDevice& device);
