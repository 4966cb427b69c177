#include "shell/light_sync_link.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include "shell/device_entry.h"
#include "shell/device_hub.h"
#include "shell/main_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

LightSyncLink::LightSyncLink(DeviceHub& hub, CMainWnd& window, QObject* parent)
    : QObject(parent), window_(window) {
    // Connected after the window's own handler: the device's entry is there.
    connect(&hub, &DeviceHub::deviceCreated, this, &LightSyncLink::OnDeviceCreated);
    // A light edit, a profile load or a link opened or lost ends in a new
    // snapshot or a shown or hidden entry: the thread looks again.
    connect(&hub, &DeviceHub::snapshotReady, this, [this] { sync_.Changed(); });
    connect(&hub, &DeviceHub::entryShown, this, [this] { sync_.Changed(); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { sync_.Stop(); });
}

LightSyncLink::~LightSyncLink() {
    sync_.Stop();
}

void LightSyncLink::OnDeviceCreated(CZentrelUSBDevice* device) {
    TakeHandOff();
    CDeviceOptionUI* entry = window_.EntryOf(device);
    if (!entry)
        return;
    auto* check = FindControl<QAbstractButton>(entry->Content(), "synchro_device_select");
    if (!check)
        return;
    connect(check, &QAbstractButton::toggled, this,
            [this, device](bool on) { sync_.SetMember(*device, on); });
    if (check->isChecked())
        sync_.SetMember(*device, true);
}
