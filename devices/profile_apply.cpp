/*
 * Opens a device's profile list and applies a picked entry through a fixed sequence of device
 * calls. ProfilePickDebounce holds drop-down picks so that only the last pick within the delay is
 * applied.
 */
#include "devices/profile_apply.h"

#include "devices/device_kind.h"
#include "devices/zentrel_usb_device.h"
#include "link/result_codes.h"
#include "profiles/profile_list.h"

namespace {

// The key data step of the profile paths: the macros the key table uses and
// the key table go to the device. Its result: 0 sent, -1 the write failed,
// else the count that tells which macros did not fit.
int SendKeyDataStep(CZentrelUSBDevice& device) {
    // Only the r field of SendKeyData's result is kept.
    return device.SendKeyData().r;
}

}  // namespace

void OpenDeviceProfileList(CZentrelUSBDevice& device, ProfileList& list) {
    list.SetDeviceKind(KindOf(device).profileListKind);
    list.SetProfilePaths(device.ProfileFolder(),
                         device.DefaultDataFolder() + device.FolderName() + ".Json");
    list.LoadProfileList();
}

ProfileApplyResult ApplyPickedProfile(
    ProfileList& list, int index, CZentrelUSBDevice& device,
    const std::function<void(const std::string&)>& handProfileId) {
    ProfileApplyResult result;
    if (index < 0 || index >= static_cast<int>(list.Names().size()))
        return result;
    list.SelectProfile(index);
    // SelectProfile may leave another entry current. In that case nothing is applied and applied
    // stays false.
    if (list.CurrentIndex() != index)
        return result;
    result.applied = true;
    result.profileId = list.SelectedProfileId();
    if (handProfileId)
        handProfileId(result.profileId);
    device.LoadSelectedProfile();
    device.OnMacrosChanged();
    device.ApplyToPage();
    result.settings = device.SendSettings(0, 0);
    result.keyData = SendKeyDataStep(device);
    result.keys = device.SendKeyAssignments();
    return result;
}

ProfileApplyResult ApplyPickedProfile(ProfileList& list, int index, CZentrelUSBDevice& device) {
    const DeviceKindRow& kind = KindOf(device);
    // For a kind without takeProfileId the hand-over does nothing, and the rest of the sequence
    // still runs.
    return ApplyPickedProfile(list, index, device, [&device, &kind](const std::string& id) {
        if (kind.takeProfileId)
            kind.takeProfileId(device, id);
    });
}

void ProfilePickDebounce::Pick(int index, uint64_t nowMs) {
    // A new pick replaces any pending pick and restarts the wait.
    pending_ = index;
    pickedAtMs_ = nowMs;
}

std::optional<int> ProfilePickDebounce::Due(uint64_t nowMs) {
    // For a pick at 1000 ms with a 400 ms delay, Due(1399) gives none and Due(1400) gives the
    // index. Any later call gives none again, because the pick was consumed.
    if (!pending_ || nowMs < pickedAtMs_ + delayMs_)
        return std::nullopt;
    const std::optional<int> due = pending_;
    pending_.reset();
    return due;
}

uint64_t ProfilePickDebounce::RemainingMs(uint64_t nowMs) const {
    if (!pending_ || nowMs >= pickedAtMs_ + delayMs_)
        return 0;
    // At 1250 ms, that same pick has 150 ms left.
    return pickedAtMs_ + delayMs_ - nowMs;
}
