/*
 * One row of the device list: the entry loads device_option.ui, takes its pictures and name id
 * from the device's entry kind, and turns a left click or Enter, Return or Space into
 * selectRequested. The select button's icons are rebuilt when selection changes or the
 * synchronised-lighting check toggles. Timers are made on their first arm, keyed by id, and report
 * timerFired with the device. ShowStatus reads a status record and shows the battery only for a
 * wireless device that has one.
 */
#include "shell/device_entry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "devices/device_kind.h"
#include "devices/power_status.h"
#include "devices/zentrel_usb_device.h"
#include "shell/language.h"
#include "shell/skin.h"

// Kinds 4 and 7 share the headset look; kind 3 picks by subKind (0 hard, 1 soft), and any other
// subKind gets the unknown picture with the hard pad's name. Every unlisted kind, 0 included, gets
// the unknown look.
EntryLook EntryLookFor(int kind, int subKind) {
    switch (kind) {
        case 1:
            return {"kb_device", "kb_device_name_text"};
        case 2:
            return {"ms_device", "ms_device_name_text"};
        case 3:
            if (subKind == 0)
                return {"hard_mp_device", "hard_mp_device_name_text"};
            if (subKind == 1)
                return {"soft_mp_device", "soft_mp_device_name_text"};
            return {"unknow_device", "hard_mp_device_name_text"};
        case 4:
        case 7:
            return {"hd_device", "hd_device_name_text"};
        case 5:
            return {"hub_device", "hub_device_name_text"};
        default:
            return {"unknow_device", "unknow_device_name_text"};
    }
}

// A row with no kind entry gives 0, which EntryLookFor maps to the unknown look.
int EntryKindOfRow(int row) {
    const DeviceKindRow* kind = KindOfTypeRow(row);
    return kind ? kind->entryKind : 0;
}

CDeviceOptionUI::CDeviceOptionUI(CZentrelUSBDevice* device, QWidget* parent)
    : QWidget(parent), device_(device), kind_(EntryKindOfRow(device->Row())) {
    setObjectName("DeviceOption");
    // The sub-kind is always 0 here, so a kind-3 entry always gets the hard pad's look.
    look_ = EntryLookFor(kind_, 0);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A placeholder keeps content_ non-null when the layout fails to load; every control lookup is
    // checked, so the entry then shows nothing.
    content_ = LoadLayout("device_option.ui", this);
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
    // The battery label stays hidden until ShowStatus has a record that shows it.
    if (auto* power = FindControl<QLabel>(content_, "device_power"))
        power->hide();
    // The synchronised-lighting check (the light synchronisation follows it).
    if (auto* sync = FindControl<QAbstractButton>(content_, "synchro_device_select"))
        connect(sync, &QAbstractButton::toggled, this, [this] { ShowImages(); });
    // The whole row selects the device, by mouse and by keyboard.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    Retranslate();
    ShowImages();
    // The entry starts hidden with shown_ false, until SetShown(true).
    QWidget::setVisible(false);
}

void CDeviceOptionUI::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit selectRequested(device_);
}

void CDeviceOptionUI::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            emit selectRequested(device_);
            return;
        // Other keys go to QWidget, so Tab still moves the focus on.
        default:
            QWidget::keyPressEvent(event);
    }
}

void CDeviceOptionUI::SetShown(bool shown) {
    // shown_ keeps what was asked for, separately from isVisible.
    shown_ = shown;
    setVisible(shown);
}

void CDeviceOptionUI::SetSelected(bool selected) {
    if (auto* b = FindControl<QAbstractButton>(content_, "device_select")) {
        // The blocker sets the check without emitting the button's signals, so choosing a device
        // from code does not run its click handlers.
        const QSignalBlocker block(b);
        b->setChecked(selected);
    }
    setProperty("selected", selected);
    ShowImages();
}

// False when the layout has no select button.
bool CDeviceOptionUI::Selected() const {
    auto* b = FindControl<QAbstractButton>(content_, "device_select");
    return b && b->isChecked();
}

// For prefix "kb_device" with the sync check on, the files are kb_device_synchro_normal.png for
// the normal and disabled unchecked states and kb_device_synchro_selected.png for the checked
// state; with it off, "_synchro" is dropped.
void CDeviceOptionUI::ShowImages() {
    auto* b = FindControl<QAbstractButton>(content_, "device_select");
    if (!b)
        return;
    auto* sync = FindControl<QAbstractButton>(content_, "synchro_device_select");
    const bool synchro = sync && sync->isChecked();
    const QString base = SkinFolder() + "common/device_ico/" + look_.imagePrefix;
    QIcon icon;
    icon.addFile(base + (synchro ? "_synchro_normal.png" : "_normal.png"), {}, QIcon::Normal,
                 QIcon::Off);
    icon.addFile(base + (synchro ? "_synchro_normal.png" : "_normal.png"), {}, QIcon::Disabled,
                 QIcon::Off);
    icon.addFile(base + (synchro ? "_synchro_selected.png" : "_selected.png"), {}, QIcon::Normal,
                 QIcon::On);
    b->setIcon(icon);
}

// The whole content is translated first, then the name label, tooltip and accessible names take
// the kind's name.
void CDeviceOptionUI::Retranslate() {
    AppLanguage().Translate(content_);
    const QString name = AppLanguage().Text(look_.nameId);
    if (auto* label = FindControl<QLabel>(content_, "device_select_name"))
        label->setText(name);
    if (auto* b = FindControl<QAbstractButton>(content_, "device_select")) {
        b->setToolTip(name);
        b->setAccessibleName(name);
    }
    setAccessibleName(name);
}

// operator[] inserts a null pointer on the first arm, and the new timer is stored through the
// reference; the timer is parented to the entry, so it goes with it. Arming again restarts the
// same single-shot timer.
void CDeviceOptionUI::ArmTimer(int timerId, int ms) {
    QTimer*& timer = timers_[timerId];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this,
                [this, timerId] { emit timerFired(device_, timerId); });
    }
    timer->start(ms);
}

// find, not operator[], so an unknown id gives false without adding an entry.
bool CDeviceOptionUI::TimerActive(int timerId) const {
    auto it = timers_.find(timerId);
    return it != timers_.end() && (*it)->isActive();
}

void CDeviceOptionUI::ShowStatus(const std::vector<uint8_t>& record) {
    auto* power = FindControl<QLabel>(content_, "device_power");
    if (!power)
        return;
    // The record's size is passed with its data, so a short or empty record is read only within
    // its bytes.
    const PowerStatus s = ReadPowerStatus(record.data(), record.size(), KindOf(*device_).kind);
    // The entry tells the battery of a wireless device; a pad has none.
    if (!s.HasBattery() || !device_->Wireless()) {
        power->hide();
        return;
    }
    const bool charging = s.charge == ChargeState::Charging;
    // "%1%%2" gives the number, a literal %, then the suffix: 15 while charging shows "15% ⚡".
    power->setText(QString("%1%%2").arg(s.percent).arg(charging ? QString(" ⚡") : QString()));
    // The "low" property is set only at or below the first low level and never while charging.
    power->setProperty("low", s.percent <= kLowBatteryLevels[0] && !charging);
    power->setVisible(true);
}
