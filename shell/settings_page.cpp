#include "shell/settings_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstring>

#include "devices/device_kind.h"
#include "devices/power_status.h"
#include "devices/profile_apply.h"
#include "editors/mp_device_power.h"
#include "link/result_codes.h"
#include "profiles/feature_tabs.h"
#include "profiles/folder_lock.h"
#include "profiles/profile_list.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/language.h"
#include "shell/led_select_overlay.h"
#include "shell/message_window.h"
#include "shell/music_lighting.h"
#include "shell/profile_watch.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

void SetPageChecked(QWidget* root, const QString& name, bool on) {
    if (auto* b = FindControl<QAbstractButton>(root, name)) {
        QSignalBlocker block(b);
        b->setChecked(on);
    }
}

SettingsPage::SettingsPage(DeviceHub& hub, CZentrelUSBDevice& device, const char* layoutFile,
                           QWidget* parent)
    : DevicePage(hub, device, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // On a screen too small for the page (a high scale factor), the page
    // scrolls instead of being cut off.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("page_scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // Made where it stays: a built widget tree moved under another parent is
    // styled again, all of it.
    QWidget* content = LoadLayout(layoutFile, scroll->viewport());
    if (!content)
        content = new QWidget(scroll->viewport());
    content->setAutoFillBackground(false);
    // Across, the page is laid out into the width it gets (down to that of the
    // smallest window); downwards it keeps its height and scrolls.
    content->setMinimumWidth(kPageMinimumWidth);
    scroll->setWidget(content);
    SetContent(content);
    layout->addWidget(scroll);
    for (int tab = 1; tab <= kFeatureTabCount; ++tab) {
        auto* option =
            FindControl<QWidget>(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)]);
        const TabVisibility rule = FeatureTabVisibility(KindOf(device).profileListKind, tab);
        if (option && rule != TabVisibility::Keep)
            option->setVisible(rule == TabVisibility::Show);
    }
    // Sliders take the keyboard once clicked or tabbed to, and the wheel only then.
    for (auto* slider : Content()->findChildren<QSlider*>()) {
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->installEventFilter(this);
    }

    // The profile bar, filled from the list the device thread read (or made) first.
    CZentrelUSBDevice* target = &device;
    bar_ = new CDeviceProfileUI(
        KindOf(device).profileListKind, device.ProfileFolder(),
        device.DefaultDataFolder() + device.FolderName() + ".Json",
        [&hub, target](std::function<void()> work) { return hub.Post(target, std::move(work)); },
        this);
    if (auto* slot = FindControl<QWidget>(Content(), "DeviceProfileItem")) {
        if (!slot->layout())
            new QHBoxLayout(slot);
        slot->layout()->setContentsMargins(0, 0, 0, 0);
        slot->layout()->addWidget(bar_);
    }
    bar_->Load();
    // A change made with r730ctl while the window runs is taken, not overwritten.
    new ProfileWatch(
        hub, device, [this] { bar_->Load(); }, this);
    connect(bar_, &CDeviceProfileUI::applyRequested, this, &SettingsPage::ApplyProfile);
    connect(bar_, &CDeviceProfileUI::resetDone, this, &SettingsPage::ReloadProfile);
    // A profile reset also brings back the shipped music styles.
    connect(bar_, &CDeviceProfileUI::resetDone, this, [] {
        if (MusicLighting* music = AppMusicLighting())
            music->Reset();
    });
    hintReset_.setSingleShot(true);
    connect(&hintReset_, &QTimer::timeout, this, &SettingsPage::ShowDefaultHint);
    if (KindOf(device).ReportsStatus())
        BuildPowerPanel();
    if (auto* battery = FindControl<QLabel>(Content(), "device_battery"))
        battery->hide();
}

// The panel goes into the layout's "device_power_slot", else where the
// layout has its battery label, else beside the profile bar.
void SettingsPage::BuildPowerPanel() {
    power_ = new CMpDevicePowerUI(
        KindOf(Device()).kind, SkinFolder(),
        [](const QString& id) { return AppLanguage().Text(id); }, Content());
    if (auto* slot = FindControl<QWidget>(Content(), "device_power_slot"); slot && slot->layout()) {
        slot->layout()->addWidget(power_);
        return;
    }
    if (auto* battery = FindControl<QLabel>(Content(), "device_battery")) {
        if (QLayout* l = battery->parentWidget() ? battery->parentWidget()->layout() : nullptr) {
            if (QLayoutItem* old = l->replaceWidget(battery, power_)) {
                delete old;
                delete battery;
                return;
            }
        }
    }
    if (auto* bar = FindControl<QWidget>(Content(), "DeviceProfileItem")) {
        if (QLayout* l = bar->parentWidget() ? bar->parentWidget()->layout() : nullptr) {
            QList<QBoxLayout*> boxes = l->findChildren<QBoxLayout*>();
            boxes << qobject_cast<QBoxLayout*>(l);
            for (QBoxLayout* box : boxes) {
                if (box && box->indexOf(bar) >= 0) {
                    box->insertWidget(box->indexOf(bar) + 1, power_);
                    return;
                }
            }
        }
    }
    power_->setParent(Content());
    power_->hide();  // the layout has no room for it
}

void SettingsPage::DoShowStatus(const StatusRecord& record) {
    if (!power_)
        return;
    power_->ShowStatus(record.data(), record.size());
    const PowerStatus s = ReadPowerStatus(record.data(), record.size(), power_->Kind());
    power_->ShowPowerLayout(s.HasPhone() ? s.phone != PhoneType::None : Device().Wireless());
}

// A wheel turned over a slider the user is not working with scrolls past it
// instead of changing a setting.
bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        if (auto* slider = qobject_cast<QSlider*>(watched); slider && !slider->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return DevicePage::eventFilter(watched, event);
}

bool SettingsPage::event(QEvent* event) {
    return HandleUiCall(event) || DevicePage::event(event);
}

void SettingsPage::DoSelectFeatureTab(int tab) {
    if (tab < 1 || tab > kFeatureTabCount)
        return;
    SetPageChecked(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)], true);
    if (auto* pages = FindControl<QStackedWidget>(Content(), "device_function_layout"))
        if (tab - 1 < pages->count())
            pages->setCurrentIndex(tab - 1);
    // On the lighting tab, clicks on the picture pick LEDs.
    if (tab == 1)
        BuildLedSelection();
    if (ledSelect_)
        ledSelect_->SetActive(tab == 1);
    OnFeatureTabShown(tab);
}

void SettingsPage::SetHintId(const QString& id) {
    hintId_ = id;
    if (!hintReset_.isActive())
        ShowDefaultHint();
}

void SettingsPage::ShowDefaultHint() {
    if (auto* hint = FindControl<QLabel>(Content(), "device_tishi_info")) {
        hint->setProperty("langId", hintId_);
        hint->setText(AppLanguage().Text(hintId_));
        hint->setProperty("editResult", QVariant());
    }
}

void SettingsPage::SelectOption(const QString& prefix, int count, int selected) {
    for (int i = 0; i < count; ++i)
        SetPageChecked(Content(), prefix + QString::number(i), i == selected);
}

bool SettingsPage::HandleBarNotify(const Notification& n) {
    return bar_ && bar_->HandleNotify(n);
}

void SettingsPage::PostEdit(const std::string& field, std::function<DeviceCommit()> edit,
                            bool writesDevice) {
    CZentrelUSBDevice* device = &Device();
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    SettingsPage* page = this;
    Hub().Post(
        device,
        [device, hub, page, edit = std::move(edit), writesDevice] {
            const DeviceCommit c = edit();
            hub->PublishSnapshot(device);  // before editDone, in order
            RunOnUi(page, [page, c, writesDevice] {
                page->ShowEditResult(c, writesDevice);
                emit page->editDone(c.saved, c.sent);
            });
        },
        "edit " + field);
}

const char* EditReasonId(int sent) {
    switch (sent) {
        case kResultWriteFailed:
            return "edit_reason_write_failed";
        case kResultReceiverRefused:
            return "edit_reason_receiver";
        case kResultDeviceRefused:
        case kResultDeviceBusy:
            return "edit_reason_refused";
        default:
            return "edit_reason_no_reply";
    }
}

// The hint line below the page says for a few seconds what the last change
// gave: saved and written, saved only and why, or not saved.
void SettingsPage::ShowEditResult(const DeviceCommit& c, bool writesDevice) {
    QString text;
    if (c.saved != 0) {
        text = AppLanguage()
                   .Text("edit_result_not_saved")
                   .arg(QString::fromLocal8Bit(std::strerror(c.saved)));
    } else if (!writesDevice) {
        text = AppLanguage().Text("edit_result_kept");
    } else if (c.sent == kResultOk) {
        text = AppLanguage().Text("edit_result_sent");
    } else {
        text = AppLanguage()
                   .Text("edit_result_not_sent")
                   .arg(AppLanguage().Text(EditReasonId(c.sent)));
    }
    if (!pendingNote_.isEmpty())
        text = pendingNote_ + " " + text;
    pendingNote_.clear();
    ShowHint(text, c.ok() || !writesDevice);
}

void SettingsPage::ShowHint(const QString& text, bool ok) {
    auto* hint = FindControl<QLabel>(Content(), "device_tishi_info");
    if (!hint)
        return;
    hint->setText(text);
    hint->setProperty("editResult", ok ? "ok" : "failed");
    hintReset_.start(kEditResultShownMs);
}

// Applies entry `index` of the profile list on the device thread: select,
// load, drop missing macros, show, write the settings area and the key data.
void SettingsPage::ApplyProfile(int index) {
    CZentrelUSBDevice* device = &Device();
    // The page outlives the device work: the queues stop before the window goes.
    SettingsPage* page = this;
    bar_->SetReady(false);
    // Loading the profile shows it on the page (the device asks for it).
    Hub().Post(device, [device, page, index] {
        const FolderLock lock(device->ProfileFolder());  // the list and the profile together
        ProfileList list;
        OpenDeviceProfileList(*device, list);
        const ProfileApplyResult r = ApplyPickedProfile(list, index, *device);
        const KeyDataMessage message = MessageForKeyData(
            r.applied ? r.keyData : 0, KeyDataPath::kProfile, device->InfoBlock()[18]);
        RunOnUi(page,
                [page, message, keyData = r.keyData] { page->ProfileDone(keyData, message); });
    });
}

// After a reset: the device loads its profile again, shows it, and writes its
// settings area and key data.
void SettingsPage::ReloadProfile() {
    CZentrelUSBDevice* device = &Device();
    // The page outlives the device work: the queues stop before the window goes.
    SettingsPage* page = this;
    bar_->SetReady(false);
    Hub().Post(device, [device, page] {
        device->LoadSelectedProfile();
        device->OnMacrosChanged();
        device->ApplyToPage();
        device->SendSettings(0, 0);
        const int keyData = device->SendKeyData().r;
        const KeyDataMessage message =
            MessageForKeyData(keyData, KeyDataPath::kProfile, device->InfoBlock()[18]);
        device->SendKeyAssignments();
        RunOnUi(page, [page, keyData, message] { page->ProfileDone(keyData, message); });
    });
}

void SettingsPage::ProfileDone(int keyData, const KeyDataMessage& message) {
    bar_->SetReady(true);
    bar_->Load();  // the device thread stored the selection in the list file
    emit profileApplied(keyData);
    if (message.id.empty())
        return;
    // The text is a format with one %d, filled and shown as it is.
    QString text = AppLanguage().Text(QString::fromStdString(message.id));
    if (message.hasValue)
        text.replace("%d", QString::number(message.value));
    ShowMessageWindow(window(), {}, text, 96, false, kMessageOk);
}
