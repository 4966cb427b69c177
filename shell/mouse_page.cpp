#include "shell/mouse_page.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>

#include "devices/device_kind.h"
#include "devices/key_data.h"
#include "devices/profile_apply.h"
#include "link/result_codes.h"
#include "profiles/feature_tabs.h"
#include "profiles/folder_lock.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

namespace {

constexpr int kPerformanceTab = 4;
constexpr int kPointerPage = 2;  // of the performance tab's pages

template <class T>
T* Control(QWidget* root, const QString& name) {
    return FindControl<T>(root, name);
}

void SetChecked(QWidget* root, const QString& name, bool on) {
    if (auto* b = Control<QAbstractButton>(root, name)) {
        QSignalBlocker block(b);
        b->setChecked(on);
    }
}

void SelectComboByData(QComboBox* combo, int value) {
    if (!combo)
        return;
    QSignalBlocker block(combo);
    const int i = combo->findData(QString::number(value));
    if (i >= 0)
        combo->setCurrentIndex(i);
}

}  // namespace

MousePage::MousePage(DeviceHub& hub, CZentrelMouseDevice& mouse, QWidget* parent)
    : DevicePage(hub, mouse, parent), mouse_(mouse) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = LoadLayout("mouse_page.ui", this);
    if (!content)
        content = new QWidget(this);
    SetContent(content);
    layout->addWidget(Content());
    for (int i = 0;; ++i) {
        auto* led = Control<CLedDotUI>(Content(), QString("light_%1").arg(i));
        if (!led)
            break;
        leds_.push_back(led);
    }
    for (int tab = 1; tab <= kFeatureTabCount; ++tab) {
        auto* option = Control<QWidget>(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)]);
        const TabVisibility rule = FeatureTabVisibility(KindOf(mouse_).profileListKind, tab);
        if (option && rule != TabVisibility::Keep)
            option->setVisible(rule == TabVisibility::Show);
    }
    DoSelectFeatureTab(kPerformanceTab);
    // DPI fields take digits only.
    for (int i = 0; i < kSnapshotStages; ++i)
        if (auto* edit = Control<QLineEdit>(Content(), QString("DPI_edit_%1").arg(i)))
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), edit));
    // The pointer values show the value of their slider as it moves.
    for (const char* name :
         {"pointer_speed_slider", "scroll_speed_slider", "double_click_slider"}) {
        auto* slider = Control<QSlider>(Content(), name);
        auto* label = Control<QLabel>(Content(), QString(name) + "_value");
        if (!slider || !label)
            continue;
        label->setText(QString::number(slider->value()));
        connect(slider, &QSlider::valueChanged, label,
                [label](int value) { label->setText(QString::number(value)); });
    }
    // Sliders take the keyboard once clicked or tabbed to, and the wheel only then.
    for (auto* slider : Content()->findChildren<QSlider*>()) {
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->installEventFilter(this);
    }

    // The profile bar, filled from the list the device thread read (or made) first.
    CZentrelMouseDevice* device = &mouse_;
    bar_ = new CDeviceProfileUI(
        KindOf(mouse_).profileListKind, mouse_.ProfileFolder(),
        mouse_.DefaultDataFolder() + mouse_.FolderName() + ".Json",
        [&hub, device](std::function<void()> work) { return hub.Post(device, std::move(work)); },
        this);
    if (auto* slot = Control<QWidget>(Content(), "DeviceProfileItem")) {
        if (!slot->layout())
            new QHBoxLayout(slot);
        slot->layout()->setContentsMargins(0, 0, 0, 0);
        slot->layout()->addWidget(bar_);
    }
    bar_->Load();
    connect(bar_, &CDeviceProfileUI::applyRequested, this, &MousePage::ApplyProfile);
    connect(bar_, &CDeviceProfileUI::resetDone, this, &MousePage::ReloadProfile);
    ShowSettingsPage(0);
    hintReset_.setSingleShot(true);
    connect(&hintReset_, &QTimer::timeout, this, &MousePage::ShowDefaultHint);
    if (auto* battery = Control<QLabel>(Content(), "device_battery"))
        battery->hide();
}

// A wheel turned over a slider the user is not working with scrolls past it
// instead of changing a setting.
bool MousePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        if (auto* slider = qobject_cast<QSlider*>(watched); slider && !slider->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return DevicePage::eventFilter(watched, event);
}

bool MousePage::event(QEvent* event) {
    return HandleUiCall(event) || DevicePage::event(event);
}

void MousePage::DoSelectFeatureTab(int tab) {
    if (tab < 1 || tab > kFeatureTabCount)
        return;
    SetChecked(Content(), kFeatureTabNames[static_cast<size_t>(tab - 1)], true);
    if (auto* pages = Control<QStackedWidget>(Content(), "device_function_layout"))
        if (tab - 1 < pages->count())
            pages->setCurrentIndex(tab - 1);
}

void MousePage::ShowSettingsPage(int page) {
    auto* pages = Control<QStackedWidget>(Content(), "mouse_device_seting_layout");
    if (!pages || page < 0 || page >= pages->count())
        return;
    pages->setCurrentIndex(page);
    SetChecked(Content(), QString("mouse_device_seting_option_%1").arg(page), true);
    // The pointer values stay in the profile; the hint line says so on their page.
    hintId_ = page == kPointerPage ? "pointer_values_note" : "device_tishi_info";
    if (!hintReset_.isActive())
        ShowDefaultHint();
}

void MousePage::ShowDefaultHint() {
    if (auto* hint = Control<QLabel>(Content(), "device_tishi_info")) {
        hint->setProperty("langId", hintId_);
        hint->setText(AppLanguage().Text(hintId_));
        hint->setProperty("editResult", QVariant());
    }
}

void MousePage::SelectOption(const QString& prefix, int count, int selected) {
    for (int i = 0; i < count; ++i)
        SetChecked(Content(), prefix + QString::number(i), i == selected);
}

void MousePage::ShowDpiText(int stage, int level) {
    if (auto* edit = Control<QLineEdit>(Content(), QString("DPI_edit_%1").arg(stage))) {
        QSignalBlocker block(edit);
        edit->setText(QString::number(DpiFromLevel(state_.dpi, level)));
    }
}

void MousePage::DoShowSnapshot(const SnapshotPtr& snapshot) {
    ShowState(static_cast<const MouseSnapshot&>(*snapshot));
}

// The rules the page keeps for the stages: the active stage stays on, at least
// one stage stays on, and a stage that is off cannot become the active one. A
// stage that is off looks disabled; so does a check that may not be changed.
void MousePage::ShowStageRules() {
    int on = 0;
    for (int i = 0; i < kSnapshotStages; ++i)
        on += state_.stages[static_cast<size_t>(i)].enabled ? 1 : 0;
    for (int i = 0; i < kSnapshotStages; ++i) {
        const bool enabled = state_.stages[static_cast<size_t>(i)].enabled;
        const bool active = i == state_.activeStage;
        if (auto* check = Control<QWidget>(Content(), QString("DPI_enable_check_%1").arg(i)))
            check->setEnabled(!(enabled && (active || on <= 1)));
        for (const char* prefix :
             {"DPI_select_check_", "DPI_slider_", "DPI_edit_", "DPI_color_option_"})
            if (auto* w = Control<QWidget>(Content(), QString(prefix) + QString::number(i)))
                w->setEnabled(enabled);
    }
}

void MousePage::ShowState(const MouseSnapshot& s) {
    state_ = s;
    for (int i = 0; i < kSnapshotStages; ++i) {
        const MouseSnapshotStage& stage = s.stages[static_cast<size_t>(i)];
        SetChecked(Content(), QString("DPI_enable_check_%1").arg(i), stage.enabled);
        SetChecked(Content(), QString("DPI_select_check_%1").arg(i), i == s.activeStage);
        if (auto* slider = Control<QSlider>(Content(), QString("DPI_slider_%1").arg(i))) {
            QSignalBlocker block(slider);
            if (!s.levels.fromLayout && s.levels.max > s.levels.min)
                slider->setRange(s.levels.min, s.levels.max);
            slider->setValue(stage.level);
        }
        if (auto* edit = Control<QLineEdit>(Content(), QString("DPI_edit_%1").arg(i))) {
            QSignalBlocker block(edit);
            edit->setText(QString::number(stage.dpi));
            const auto [lowest, highest] = DpiRange();
            edit->setToolTip(AppLanguage().Text("dpi_range_tip").arg(lowest).arg(highest));
        }
        if (auto* colour = Control<QWidget>(Content(), QString("DPI_color_option_%1").arg(i)))
            colour->setStyleSheet(QString("background-color: rgb(%1,%2,%3);")
                                      .arg(stage.colour.r)
                                      .arg(stage.colour.g)
                                      .arg(stage.colour.b));
    }
    ShowStageRules();
    SelectOption("polling_rate_option_", 5, s.reportRateOption);
    SelectOption("Silent_Altitude_option_", 2, s.liftOffOption);
    SelectOption("Linear_Calibration_option_", 2, s.calibrationOption);
    SelectOption("Ripple_option_", 2, s.rippleOption);
    if (auto* combo = Control<QComboBox>(Content(), "Anti_Shake_combo_timeSelect")) {
        QSignalBlocker block(combo);
        if (s.system.keyDebounceTime < combo->count())
            combo->setCurrentIndex(s.system.keyDebounceTime);
    }
    SelectComboByData(Control<QComboBox>(Content(), "ble_sleep1_combo"), s.system.bleSleep1);
    SelectComboByData(Control<QComboBox>(Content(), "ble_sleep2_combo"), s.system.bleSleep2);
    SelectComboByData(Control<QComboBox>(Content(), "device_sleep1_combo"), s.system.deviceSleep1);
    SelectComboByData(Control<QComboBox>(Content(), "device_sleep2_combo"), s.system.deviceSleep2);
    const std::pair<const char*, int> sliders[] = {
        {"pointer_speed_slider", s.system.mouseSpeed},
        {"scroll_speed_slider", s.system.wheelScrollLines},
        {"double_click_slider", s.system.doubleClickTime}};
    for (const auto& [name, value] : sliders)
        if (auto* slider = Control<QSlider>(Content(), name)) {
            QSignalBlocker block(slider);
            slider->setValue(value);
            if (auto* label = Control<QLabel>(Content(), QString(name) + "_value"))
                label->setText(QString::number(slider->value()));
        }
    SetChecked(Content(), "pointer_precision_check", s.system.pointerPrecision != 0);
    SetChecked(Content(), "scrolls_page_check", s.system.scrollPage != 0);
    if (auto* slider = Control<QSlider>(Content(), "scroll_speed_slider"))
        slider->setEnabled(s.system.scrollPage == 0);
}

void MousePage::DoShowFrame() {
    const std::shared_ptr<const LedFrame> snapshot = mouse_.Frame();
    const LedFrame& frame = *snapshot;
    for (int i = 0; i < leds_.size() && size_t(i) < frame.size(); ++i) {
        const Rgb c = DeviceColour(frame[static_cast<size_t>(i)]);
        leds_[i]->SetColour(QColor(c.r, c.g, c.b));
    }
}

void MousePage::DoShowStatus(const StatusRecord& record) {
    auto* battery = Control<QLabel>(Content(), "device_battery");
    if (!battery || record.size() < 2)
        return;
    const int charge = record[0];
    const bool charging = record[1] != 0;
    battery->setText(QString("%1%%2").arg(charge).arg(charging ? QString(" ⚡") : QString()));
    battery->setVisible(true);
}

void MousePage::Edit(const std::string& field,
                     std::function<MouseCommit(CZentrelMouseDevice&)> edit, bool writesDevice) {
    CZentrelMouseDevice* mouse = &mouse_;
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    MousePage* page = this;
    Hub().Post(
        mouse,
        [mouse, hub, page, edit = std::move(edit), writesDevice] {
            const MouseCommit c = edit(*mouse);
            hub->PublishSnapshot(mouse);  // before editDone, in order
            RunOnUi(page, [page, c, writesDevice] {
                page->ShowEditResult(c, writesDevice);
                emit page->editDone(c.saved, c.sent);
            });
        },
        "edit " + field);
}

namespace {

// Why the mouse did not take a change, as the hint line says it.
const char* ReasonId(int sent) {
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

}  // namespace

// The hint line below the page says for a few seconds what the last change
// gave: saved and written, saved only and why, or not saved.
void MousePage::ShowEditResult(const MouseCommit& c, bool writesDevice) {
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
        text = AppLanguage().Text("edit_result_not_sent").arg(AppLanguage().Text(ReasonId(c.sent)));
    }
    if (!pendingNote_.isEmpty())
        text = pendingNote_ + " " + text;
    pendingNote_.clear();
    ShowHint(text, c.ok() || !writesDevice);
}

void MousePage::ShowHint(const QString& text, bool ok) {
    auto* hint = Control<QLabel>(Content(), "device_tishi_info");
    if (!hint)
        return;
    hint->setText(text);
    hint->setProperty("editResult", ok ? "ok" : "failed");
    hintReset_.start(kEditResultShownMs);
}

std::pair<int, int> MousePage::DpiRange() const {
    const int a = DpiFromLevel(state_.dpi, state_.levels.min);
    const int b = DpiFromLevel(state_.dpi, state_.levels.max);
    return {std::min(a, b), std::max(a, b)};
}

void MousePage::CommitPointerValues() {
    auto value = [this](const char* name, int fallback) {
        auto* s = Control<QSlider>(Content(), name);
        return s ? s->value() : fallback;
    };
    auto checked = [this](const char* name) {
        auto* b = Control<QAbstractButton>(Content(), name);
        return b && b->isChecked();
    };
    const auto doubleClick =
        static_cast<uint16_t>(value("double_click_slider", state_.system.doubleClickTime));
    const auto speed =
        static_cast<uint16_t>(value("pointer_speed_slider", state_.system.mouseSpeed));
    const auto lines =
        static_cast<uint16_t>(value("scroll_speed_slider", state_.system.wheelScrollLines));
    const bool precision = checked("pointer_precision_check");
    const bool page = checked("scrolls_page_check");
    if (auto* slider = Control<QSlider>(Content(), "scroll_speed_slider"))
        slider->setEnabled(!page);
    Edit(
        "pointer values",
        [=](CZentrelMouseDevice& m) {
            MouseCommit c;
            c.saved = m.SetPointerValues(doubleClick, speed, precision, page, lines);
            c.sent = 1;  // kept in the profile only
            return c;
        },
        false);
}

// Applies entry `index` of the profile list on the device thread: select,
// load, drop missing macros, show, write the settings area and the key data.
void MousePage::ApplyProfile(int index) {
    CZentrelMouseDevice* mouse = &mouse_;
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    MousePage* page = this;
    bar_->SetReady(false);
    // Loading the profile shows it on the page (the device asks for it).
    Hub().Post(mouse, [mouse, hub, page, index] {
        const FolderLock lock(mouse->ProfileFolder());  // the list and the profile together
        ProfileList list;
        OpenDeviceProfileList(*mouse, list);
        const ProfileApplyResult r = ApplyPickedProfile(list, index, *mouse);
        const KeyDataMessage message = MessageForKeyData(
            r.applied ? r.keyData : 0, KeyDataPath::kProfile, mouse->InfoBlock()[18]);
        RunOnUi(page,
                [page, message, keyData = r.keyData] { page->ProfileDone(keyData, message); });
    });
}

// After a reset: the mouse loads its profile again, shows it, and writes its
// settings area and key data.
void MousePage::ReloadProfile() {
    CZentrelMouseDevice* mouse = &mouse_;
    DeviceHub* hub = &Hub();
    // The page outlives the device work: the queues stop before the window goes.
    MousePage* page = this;
    bar_->SetReady(false);
    // Loading the profile shows it on the page (the device asks for it).
    Hub().Post(mouse, [mouse, hub, page] {
        mouse->LoadSelectedProfile();
        mouse->OnMacrosChanged();
        mouse->ApplyToPage();
        mouse->SendSettings(0, 0);
        const int keyData = mouse->SendKeyData().r;
        const KeyDataMessage message =
            MessageForKeyData(keyData, KeyDataPath::kProfile, mouse->InfoBlock()[18]);
        mouse->SendKeyAssignments();
        RunOnUi(page, [page, keyData, message] { page->ProfileDone(keyData, message); });
    });
}

void MousePage::ProfileDone(int keyData, const KeyDataMessage& message) {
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

bool MousePage::DoHandleNotify(const Notification& n) {
    if (bar_ && bar_->HandleNotify(n))
        return true;
    const QString& name = n.name;
    const QString prefix = NamePrefix(name);
    const int index = NameIndex(name);
    const auto stage = static_cast<size_t>(index);
    if (n.type == "click" && prefix == "DPI_color_option_" && index >= 0 &&
        index < kSnapshotStages) {
        // The stage's colour: picked, shown, stored in the stage and written.
        const Rgb old = state_.stages[stage].colour;
        const QColor picked = QColorDialog::getColor(QColor(old.r, old.g, old.b), window());
        if (!picked.isValid())
            return true;
        const Rgb colour{static_cast<uint8_t>(picked.red()), static_cast<uint8_t>(picked.green()),
                         static_cast<uint8_t>(picked.blue())};
        Edit("stage colour " + std::to_string(stage),
             [stage, colour](CZentrelMouseDevice& m) { return m.SetStageColour(stage, colour); });
        return true;
    }
    if (n.type == "selectchanged") {
        auto* b = qobject_cast<QAbstractButton*>(n.sender.data());
        const bool on = b && b->isChecked();
        if (prefix == "DPI_enable_check_" && index >= 0 && index < kSnapshotStages) {
            int others = 0;
            for (int i = 0; i < kSnapshotStages; ++i)
                others += i != index && state_.stages[static_cast<size_t>(i)].enabled ? 1 : 0;
            if (!on && (index == state_.activeStage || others == 0)) {
                SetChecked(Content(), name, true);  // the active or last stage stays on
                return true;
            }
            state_.stages[stage].enabled = on;
            ShowStageRules();
            Edit("stage enabled " + std::to_string(stage),
                 [stage, on](CZentrelMouseDevice& m) { return m.SetStageEnabled(stage, on); });
        } else if (prefix == "DPI_select_check_" && index >= 0 && index < kSnapshotStages) {
            if (!state_.stages[stage].enabled) {  // a stage that is off cannot be the active one
                SelectOption("DPI_select_check_", kSnapshotStages, state_.activeStage);
                return true;
            }
            state_.activeStage = index;
            ShowStageRules();
            SelectOption("DPI_select_check_", kSnapshotStages, index);
            Edit("active stage",
                 [stage](CZentrelMouseDevice& m) { return m.SelectActiveStage(stage); });
        } else if (prefix == "polling_rate_option_" && index >= 0) {
            Edit("report rate", [index](CZentrelMouseDevice& m) { return m.SetReportRate(index); });
        } else if (prefix == "Silent_Altitude_option_" && index >= 0) {
            Edit("lift-off", [index](CZentrelMouseDevice& m) { return m.SetLiftOff(index); });
        } else if (prefix == "Linear_Calibration_option_" && index >= 0) {
            Edit("calibration",
                 [index](CZentrelMouseDevice& m) { return m.SetLinearCalibration(index); });
        } else if (prefix == "Ripple_option_" && index >= 0) {
            Edit("ripple", [index](CZentrelMouseDevice& m) { return m.SetRipple(index); });
        } else if (prefix == "mouse_device_seting_option_" && index >= 0) {
            ShowSettingsPage(index);
        } else if (name == "pointer_precision_check" || name == "scrolls_page_check") {
            CommitPointerValues();
        } else {
            return false;
        }
        return true;
    }
    if (n.type == "valuechanged" || n.type == "movevaluechanged") {
        auto* slider = qobject_cast<QSlider*>(n.sender.data());
        if (!slider)
            return false;
        if (prefix == "DPI_slider_" && index >= 0 && index < kSnapshotStages) {
            // While dragging, the slider tells its move before its value follows.
            const int level =
                n.type == "movevaluechanged" ? slider->sliderPosition() : slider->value();
            ShowDpiText(index, level);
            if (n.type == "valuechanged")
                Edit("stage dpi " + std::to_string(stage), [stage, level](CZentrelMouseDevice& m) {
                    return m.SetStageLevel(stage, level);
                });
            return true;
        }
        if (n.type == "valuechanged" &&
            (name == "pointer_speed_slider" || name == "scroll_speed_slider" ||
             name == "double_click_slider")) {
            if (name == "scroll_speed_slider")
                SetChecked(Content(), "scrolls_page_check", false);
            CommitPointerValues();
            return true;
        }
        return false;
    }
    if (n.type == "killfocus" && prefix == "DPI_edit_" && index >= 0 && index < kSnapshotStages) {
        auto* edit = qobject_cast<QLineEdit*>(n.sender.data());
        if (!edit)
            return false;
        bool ok = false;
        const QString text = edit->text().trimmed();
        const int typed = text.toInt(&ok);
        // Nothing typed, or the value it shows already: the stage keeps its level
        // (a level shows as a DPI value that may read back as a nearby level).
        if (text.isEmpty() || !ok || typed == state_.stages[stage].dpi) {
            ShowDpiText(index, state_.stages[stage].level);
            return true;
        }
        const int dpi = std::clamp(typed, kDpiTextMin, kDpiTextMax);
        const int level = LevelFromDpi(state_.dpi, dpi);
        if (auto* slider = Control<QSlider>(Content(), QString("DPI_slider_%1").arg(index))) {
            QSignalBlocker block(slider);
            slider->setValue(level);
        }
        ShowDpiText(index, level);
        // Say so when the sensor cannot take the value as typed.
        const int taken = DpiFromLevel(state_.dpi, level);
        const auto [lowest, highest] = DpiRange();
        QString note;
        if (typed < lowest || typed > highest)
            note = AppLanguage().Text("dpi_clamped").arg(taken).arg(lowest).arg(highest);
        else if (taken != typed)
            note = AppLanguage().Text("dpi_rounded").arg(taken);
        if (!note.isEmpty())
            ShowHint(note, false);
        if (level == state_.stages[stage].level)
            return true;      // no change: nothing to save or write
        pendingNote_ = note;  // stays in front of the edit's result
        Edit("stage dpi " + std::to_string(stage),
             [stage, dpi](CZentrelMouseDevice& m) { return m.SetStageDpi(stage, dpi); });
        return true;
    }
    if (n.type == "itemselect") {
        auto* combo = qobject_cast<QComboBox*>(n.sender.data());
        if (!combo)
            return false;
        if (name == "Anti_Shake_combo_timeSelect") {
            const int item = combo->currentIndex();
            Edit("debounce", [item](CZentrelMouseDevice& m) { return m.SetDebounce(item); });
            return true;
        }
        const std::pair<const char*, MouseSleep> sleeps[] = {
            {"ble_sleep1_combo", MouseSleep::Ble1},
            {"ble_sleep2_combo", MouseSleep::Ble2},
            {"device_sleep1_combo", MouseSleep::Device1},
            {"device_sleep2_combo", MouseSleep::Device2}};
        for (const auto& [combo_name, which] : sleeps) {
            if (name != combo_name)
                continue;
            const int value = combo->currentData().toString().toInt();
            Edit(std::string("sleep ") + combo_name,
                 [which = which, value](CZentrelMouseDevice& m) {
                     return m.SetSleep(which, value);
                 });
            return true;
        }
    }
    return false;
}
