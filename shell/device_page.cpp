#include "shell/device_page.h"

#include "devices/device_kind.h"
#include "devices/zentrel_mouse_device.h"
#include "shell/headset_page.h"
#include "shell/keyboard_page.h"
#include "shell/mouse_pad_page.h"
#include "shell/mouse_page.h"
#include "shell/pending_page.h"

DevicePage::DevicePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent)
    : QWidget(parent), hub_(hub), device_(device) {}

void DevicePage::ShowSnapshot(const SnapshotPtr& snapshot) {
    if (!snapshot || snapshot->kind != KindOf(device_).kind)
        return;
    DoShowSnapshot(snapshot);
}

namespace {

DevicePage* MakeMousePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new MousePage(hub, static_cast<CZentrelMouseDevice&>(device), parent);
}

DevicePage* MakeKeyboardPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new KeyboardPage(hub, static_cast<CZentrelKeyboardDevice&>(device), parent);
}

DevicePage* MakeMousePadPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new MousePadPage(hub, static_cast<CZentrelMousePadDevice&>(device), parent);
}

DevicePage* MakeHeadsetPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new HeadsetPage(hub, static_cast<CZentrelHS6533Device&>(device), parent);
}

DevicePage* MakePendingPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new PendingPage(hub, device, parent);
}

struct PageRow {
    DeviceKind kind;
    DevicePage* (*make)(DeviceHub&, CZentrelUSBDevice&, QWidget*);
};

constexpr PageRow kPages[] = {
    {DeviceKind::Mouse, MakeMousePage},
    {DeviceKind::Keyboard, MakeKeyboardPage},
    {DeviceKind::MousePad, MakeMousePadPage},
    {DeviceKind::Headset, MakeHeadsetPage},
};

}  // namespace

DevicePage* MakeDevicePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    const DeviceKind kind = KindOf(device).kind;
    for (const PageRow& row : kPages)
        if (row.kind == kind)
            return row.make(hub, device, parent);
    return MakePendingPage(hub, device, parent);
}
