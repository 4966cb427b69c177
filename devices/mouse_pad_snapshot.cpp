/*
 * Copies a mouse pad's state into a MousePadSnapshot, which is handed out through a shared pointer
 * to the base DeviceSnapshot. The snapshot counts as valid while the pad's command link is open.
 */
#include "devices/mouse_pad_snapshot.h"

#include "devices/zentrel_mouse_pad_device.h"

MousePadSnapshot TakeMousePadSnapshot(CZentrelMousePadDevice& pad) {
    MousePadSnapshot s;
    s.valid = pad.CommandLink().Opened();
    s.throughReceiver = pad.ThroughReceiver();
    s.light = pad.LightState();
    const std::vector<std::string>& names = pad.Library().effectNames;
    if (s.light.selectItem < names.size())
        s.lightEffectName = names[s.light.selectItem];
    s.mirror = pad.Mirror();
    s.activeProfile = pad.ActiveProfile();
    s.statusKnown = pad.StatusKnown();
    if (s.statusKnown)
        s.phoneType = pad.LastStatus()[5];
    return s;
}

std::shared_ptr<const DeviceSnapshot> TakeMousePadSnapshotShared(CZentrelUSBDevice& device) {
    return std::make_shared<const MousePadSnapshot>(
        TakeMousePadSnapshot(static_cast<CZentrelMousePadDevice&>(device)));
}
