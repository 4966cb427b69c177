/*
 * Creates, renames, reads, saves, deletes and plays a device's user-defined effects by calling the
 * library functions with the library path taken from the device's profile and the device's library
 * row. The five file functions return EINVAL when there is no profile, and hold the device
 * folder's FolderLock around the file call. After a change that alters the effect lists,
 * LoadLightLibraryFiles reads them again, so any index handed back matches the device's lists.
 * Delete and play can change the light state through ApplyLightInfo; they report that with applied
 * set and the result in commit.
 */
#include "devices/custom_effect_apply.h"

#include <cerrno>

#include "devices/custom_effect_editor.h"
#include "devices/light_apply.h"
#include "devices/light_editor.h"
#include "devices/zentrel_usb_device.h"
#include "profiles/basic_profile_data.h"
#include "profiles/custom_effect_library.h"
#include "profiles/folder_lock.h"

namespace {

// The library file of the device, or "" without a profile.
std::string LibraryPath(CZentrelUSBDevice& device) {
    CBasicProfiledata* profile = device.ProfileData();
    return profile ? profile->GetLibraryPath() : std::string();
}

// Only delete uses this upper bound against customNames and answers ENOENT past it; the other
// functions refuse only a negative index and leave the upper bound to the library.
bool ValidIndex(CZentrelUSBDevice& device, int index) {
    return index >= 0 && static_cast<size_t>(index) < device.Library().customNames.size();
}

// The first built-in effect the list shows and the device draws itself.
int FallbackEffect(CZentrelUSBDevice& device) {
    const LightLibraryLists& lists = device.Library();
    // The index is cast to uint8_t for PlaysCustomEffect, so the search stops at 0xFF. An entry
    // beyond the visible list counts as shown. If no entry qualifies, 0 is returned.
    for (size_t i = 0; i < lists.effectNames.size() && i <= 0xFF; ++i)
        if ((i >= lists.visible.size() || lists.visible[i]) &&
            !device.PlaysCustomEffect(static_cast<uint8_t>(i)))
            return static_cast<int>(i);
    return 0;
}

}  // namespace

int PlayedCustomEffect(CZentrelUSBDevice& device) {
    CBasicProfiledata* profile = device.ProfileData();
    const uint8_t effect = device.LightState().selectItem;
    if (!profile || !device.PlaysCustomEffect(effect))
        return -1;
    // The profile's stored custom place wins; when it is negative, the selected effect number
    // itself is returned as the place.
    const int item = profile->GetCustomEffectItem();
    return item >= 0 ? item : effect;
}

CustomEffectChange CreateDeviceCustomEffect(CZentrelUSBDevice& device, const std::string& name) {
    CustomEffectChange c;
    const std::string library = LibraryPath(device);
    if (library.empty()) {
        c.result = EINVAL;
        return c;
    }
    // The lock covers both the file change and the reload of the lists.
    const FolderLock lock(device.ProfileFolder());
    c.result =
        CreateCustomEffect(library, device.GetLibraryRow(), name, {DefaultCustomStep()}, &c.guid);
    device.LoadLightLibraryFiles();
    if (c.result == 0)
        c.index = static_cast<int>(device.Library().customNames.size()) - 1;
    return c;
}

CustomEffectChange RenameDeviceCustomEffect(CZentrelUSBDevice& device, int index,
                                            const std::string& name) {
    CustomEffectChange c;
    c.index = index;
    const std::string library = LibraryPath(device);
    if (library.empty() || index < 0) {
        // A missing profile (EINVAL) takes precedence over a negative index (ENOENT).
        c.result = library.empty() ? EINVAL : ENOENT;
        return c;
    }
    const FolderLock lock(device.ProfileFolder());
    c.result =
        RenameCustomEffect(library, device.GetLibraryRow(), static_cast<size_t>(index), name);
    device.LoadLightLibraryFiles();
    return c;
}

std::vector<EffectStep> ReadDeviceCustomEffect(CZentrelUSBDevice& device, int index, int* result) {
    const std::string library = LibraryPath(device);
    if (library.empty() || index < 0) {
        if (result)
            *result = library.empty() ? EINVAL : ENOENT;
        return {};
    }
    const FolderLock lock(device.ProfileFolder());
    return ReadCustomEffectSteps(library, device.GetLibraryRow(), static_cast<size_t>(index),
                                 result);
}

CustomEffectChange SaveDeviceCustomEffect(CZentrelUSBDevice& device, int index,
                                          const std::vector<EffectStep>& steps) {
    CustomEffectChange c;
    c.index = index;
    const std::string library = LibraryPath(device);
    if (library.empty() || index < 0) {
        c.result = library.empty() ? EINVAL : ENOENT;
        return c;
    }
    {
        // The lock is scoped so it is already released before the device reloads its settings
        // below.
        const FolderLock lock(device.ProfileFolder());
        c.result = WriteCustomEffectSteps(library, device.GetLibraryRow(),
                                          static_cast<size_t>(index), steps);
    }
    // Only when the saved effect is the one being played does the device reload its settings and
    // resume lighting; for any other effect, writing the file is enough.
    if (c.result == 0 && PlayedCustomEffect(device) == index) {
        device.LoadLightSettings();  // the runner takes the new steps
        device.CommandLink().SetLightPause(false);
    }
    return c;
}

CustomEffectChange DeleteDeviceCustomEffect(CZentrelUSBDevice& device, int index) {
    CustomEffectChange c;
    c.index = index;
    const std::string library = LibraryPath(device);
    if (library.empty() || !ValidIndex(device, index)) {
        c.result = library.empty() ? EINVAL : ENOENT;
        return c;
    }
    // Taken before the delete and reload, so it names the place the device played in the old row.
    const int played = PlayedCustomEffect(device);
    {
        const FolderLock lock(device.ProfileFolder());
        c.result = DeleteCustomEffect(library, device.GetLibraryRow(), static_cast<size_t>(index));
        device.LoadLightLibraryFiles();
    }
    // Nothing about the light state changes when the delete failed or the played place lies before
    // the deleted one (or is -1). Example: deleting 2 while playing 1 returns here; playing 4 goes
    // on below as item 3.
    if (c.result != 0 || played < index)
        return c;
    LightInfo light = device.LightState();
    int item = played - 1;
    // The played effect itself was deleted: the device switches to the fallback built-in effect,
    // looked up in the lists just read again, and no custom item is kept (-1).
    if (played == index) {
        light.selectItem = static_cast<uint8_t>(FallbackEffect(device));
        item = -1;
    }
    c.applied = true;
    c.commit = ApplyLightInfo(device, light, item);
    return c;
}

CustomEffectChange PlayDeviceCustomEffect(CZentrelUSBDevice& device, int index) {
    CustomEffectChange c;
    c.index = index;
    const LightEditorData data = ReadLightEditorData(device);
    LightEditor e;
    e.SetEffectList(data.effectNames, data.visible);
    e.SetCustomEffects(data.customNames, data.playsCustom);
    e.Show(data.light);
    // Custom effects follow the editor's separator row, so place `index` is row
    // SeparatorRow()+1+index; a separator at 12 and index 0 select row 13. Invalid data gives
    // EINVAL; otherwise a row the editor cannot select gives ENOENT.
    if (!data.valid || index < 0 || !e.SelectRow(e.SeparatorRow() + 1 + index)) {
        c.result = data.valid ? ENOENT : EINVAL;
        return c;
    }
    c.applied = true;
    c.commit = ApplyLightInfo(device, e.Light(), e.CustomItem());
    return c;
}
