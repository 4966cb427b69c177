/*
 * Copies a headset's light, mirror, profile and sound state into a HeadsetSnapshot for display.
 * TakeHeadsetSnapshotShared wraps the copy so that callers holding only the device base get a
 * shared, read-only snapshot.
 */
#include "devices/headset_snapshot.h"

#include <mutex>

#include "devices/zentrel_hs6533_device.h"
#include "link/virtual_hid.h"

HeadsetSnapshot TakeHeadsetSnapshot(CZentrelHS6533Device& headset) {
    HeadsetSnapshot s;
    s.valid = headset.CommandLink().Opened();
    s.throughReceiver = false;
    s.light = headset.LightState();
    const std::vector<std::string>& names = headset.Library().effectNames;
    // The effect name stays empty when selectItem is past the end of the library's names.
    if (s.light.selectItem < names.size())
        s.lightEffectName = names[s.light.selectItem];
    s.mirror = headset.Mirror();
    s.activeProfile = headset.ActiveProfile();
    s.statusKnown = headset.StatusKnown();
    s.sound = headset.Sound().State();
    {
        DeviceLink& link = headset.CommandLink();
        // The path of the wired interface is read under the link's I/O lock; a path that begins
        // with the virtual-node prefix marks a simulated headset.
        std::lock_guard io(link.IoLock());
        s.simulated = link.WiredInterface().Path().rfind(kVirtualNodePrefix, 0) == 0;
    }
    return s;
}

std::shared_ptr<const DeviceSnapshot> TakeHeadsetSnapshotShared(CZentrelUSBDevice& device) {
    // The cast requires that the device passed in really is a CZentrelHS6533Device.
    return std::make_shared<const HeadsetSnapshot>(
        TakeHeadsetSnapshot(static_cast<CZentrelHS6533Device&>(device)));
}
