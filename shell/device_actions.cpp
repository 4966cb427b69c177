#include "shell/device_actions.h"

#include <QAbstractButton>

#include "devices/device_ids.h"
#include "devices/device_kind.h"
#include "devices/same_mode.h"
#include "devices/zentrel_usb_device.h"
#include "editors/light_control.h"
#include "link/debug_trace.h"
#include "shell/device_entry.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/message_window.h"
#include "shell/settings_page.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

DeviceActions::DeviceActions(DeviceHub& hub, CMainWnd& window, const Clock& clock, QObject* parent)
    : QObject(parent), hub_(hub), window_(window), clock_(clock) {
    gameTimer_.setSingleShot(true);
    connect(&gameTimer_, &QTimer::timeout, this, &DeviceActions::CheckGameReturn);
    // Connected after the window's own handlers: the page of a new device is there.
    connect(&hub_, &DeviceHub::deviceCreated, this, &DeviceActions::OnDeviceCreated);
    connect(&hub_, &DeviceHub::deviceMessage, this, &DeviceActions::OnDeviceMessage);
    connect(&window_, &CMainWnd::pageBuilt, this, &DeviceActions::OnPageBuilt);
}

bool DeviceActions::event(QEvent* event) {
    return HandleUiCall(event) || QObject::event(event);
}

void DeviceActions::OnDeviceCreated(CZentrelUSBDevice* device) {
    TakeHandOff();
    if (devices_.contains(device))
        return;
    devices_.push_back(device);
}

// A page is built when first shown: its lighting panel's "same mode" box is
// wired then.
void DeviceActions::OnPageBuilt(CZentrelUSBDevice* device) {
    auto* page = qobject_cast<SettingsPage*>(window_.PageOf(device));
    if (page && page->LightPanel())
        connect(page->LightPanel(), &CLightControlUI::sameModeChanged, this,
                [this, device](bool on) {
                    if (on)
                        SameModeFrom(device);
                });
}

void DeviceActions::SyncOff(CZentrelUSBDevice* device) {
    CDeviceOptionUI* entry = window_.EntryOf(device);
    if (!entry)
        return;
    if (auto* sync = FindControl<QAbstractButton>(entry->Content(), "synchro_device_select"))
        sync->setChecked(false);
}

bool DeviceActions::GameEvent(const QString& name, int w, uint v) {
    if (!IsGameEventName(name.toStdString().c_str()))
        return false;
    CZentrelUSBDevice* device = window_.Current();
    if (device && w >= 0 && w <= 2) {
        SyncOff(device);
        hub_.Post(device, [this, device, w, v] {
            const bool changed = ApplyGameEvent(*device, w, v);
            hub_.PublishSnapshot(device);
            RunOnUi(this, [this, device, changed] { emit gameLightApplied(device, changed); });
        });
    }
    StartGameReturn();  // every event, also one that changes nothing
    return true;
}

void DeviceActions::StartGameReturn() {
    gameReturn_.Start(clock_.NowMs());
    gameTimer_.start(static_cast<int>(gameReturn_.RemainingMs(clock_.NowMs())));
}

void DeviceActions::CheckGameReturn() {
    if (!gameReturn_.Pending())
        return;
    if (!gameReturn_.TakeDue(clock_.NowMs())) {
        // Early (a test's clock, or a timer that ran ahead): wait for the rest.
        gameTimer_.start(static_cast<int>(gameReturn_.RemainingMs(clock_.NowMs())));
        return;
    }
    gameTimer_.stop();
    CZentrelUSBDevice* device = window_.Current();
    if (!device)
        return;
    SyncOff(device);
    hub_.Post(device, [this, device] {
        ApplyGameReturn(*device);
        hub_.PublishSnapshot(device);
        RunOnUi(this, [this, device] { emit gameLightReturned(device); });
    });
}

void DeviceActions::SameModeFrom(CZentrelUSBDevice* source) {
    if (!source)
        return;
    const DeviceKind kind = KindOf(*source).kind;
    const QList<CZentrelUSBDevice*> targets = devices_;
    hub_.Post(source, [this, source, kind, targets] {
        const LightInfo light = source->LightState();
        for (CZentrelUSBDevice* target : targets) {
            if (target == source || !TakesSameMode(*target))
                continue;
            hub_.Post(target, [this, target, kind, light] {
                const bool changed = ApplySameMode(*target, kind, light);
                if (changed)
                    hub_.PublishSnapshot(target);
                RunOnUi(this, [this, target, changed] { emit sameModeApplied(target, changed); });
            });
        }
    });
}

void DeviceActions::OnDeviceMessage(CZentrelUSBDevice* device, int message, long, long lParam) {
    TakeHandOff();
    if (message == kMessageFirmwareCheck)
        CheckFirmware(device, lParam);
}

// There is no firmware update program for Linux: old firmware is said, with
// where to update it, and the program goes on whatever the answer (a program
// in the tray must not end because its user declined an update).
void DeviceActions::CheckFirmware(CZentrelUSBDevice* device, long version) {
    if (version > kOldestGoodFirmware) {
        hub_.Post(device, [device] { device->CommandLink().SetPaused(false); });
        emit firmwareChecked(device, false);
        return;
    }
    DebugTrace("old mouse firmware: " + std::to_string(version));
    emit firmwareChecked(device, true);
    // Once: every read of the mouse (r730ctl's commands too) tells the version again.
    if (askingFirmware_ || firmwareTold_.contains(device))
        return;
    firmwareTold_.push_back(device);
    askingFirmware_ = true;
    ShowMessageWindow(&window_, Tr("UpdateTiShi"), "UpdateTiShiText", 96, true, kMessageOk);
    askingFirmware_ = false;
}
