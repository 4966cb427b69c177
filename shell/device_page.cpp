/*
 * Builds a device's page and its window-wide hooks by looking the device's kind up in a fixed
 * table. Each row pairs a kind with a maker that downcasts the generic device to that kind's class
 * before constructing its page, and an optional attach hook. Kinds missing from the table get a
 * pending page and no hooks. The base page's ShowSnapshot also checks kind, so a page only ever
 * sees snapshots of its own device's kind.
 */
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

// A null snapshot, or one whose kind differs from the device's, is dropped here, so DoShowSnapshot
// in a subclass can assume its own kind's data.
void DevicePage::ShowSnapshot(const SnapshotPtr& snapshot) {
    if (!snapshot || snapshot->kind != KindOf(device_).kind)
        return;
    DoShowSnapshot(snapshot);
}

namespace {

DevicePage* MakeMousePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    // The downcast is only sound because the row lookup matched on KindOf; a row whose kind and
    // cast disagree would produce the wrong type.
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

void AttachKeyboard(CZentrelUSBDevice& device, QObject* owner) {
    AttachKeyboardKeyReactions(static_cast<CZentrelKeyboardDevice&>(device), owner);
}

DevicePage* MakePendingPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    return new PendingPage(hub, device, parent);
}

struct PageRow {
    DeviceKind kind;
    DevicePage* (*make)(DeviceHub&, CZentrelUSBDevice&, QWidget*);
    // What the window does for the device from its arrival on, page or not.
    void (*attach)(CZentrelUSBDevice&, QObject*);
};

// Searched in order and the first kind that matches wins; only the keyboard row has an attach
// hook.
constexpr PageRow kPages[] = {
    {DeviceKind::Mouse, MakeMousePage, nullptr},
    {DeviceKind::Keyboard, MakeKeyboardPage, AttachKeyboard},
    {DeviceKind::MousePad, MakeMousePadPage, nullptr},
    {DeviceKind::Headset, MakeHeadsetPage, nullptr},
};

}  // namespace

// Any kind not in the table, for example one added to DeviceKind later, falls through to the
// pending page instead of failing.
DevicePage* MakeDevicePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent) {
    const DeviceKind kind = KindOf(device).kind;
    for (const PageRow& row : kPages)
        if (row.kind == kind)
            return row.make(hub, device, parent);
    return MakePendingPage(hub, device, parent);
}

// Rows with a null attach are skipped, so for most kinds this does nothing.
void AttachDeviceHooks(CZentrelUSBDevice& device, QObject* owner) {
    const DeviceKind kind = KindOf(device).kind;
    for (const PageRow& row : kPages)
        if (row.kind == kind && row.attach)
            row.attach(device, owner);
}
