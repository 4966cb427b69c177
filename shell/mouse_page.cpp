/*
 * Drives the mouse's settings page. It turns each MouseSnapshot into the state of the DPI stages,
 * option groups, sleep combos and pointer sliders, and it turns the user's notifications back into
 * edits posted to the mouse's queue. The constructor finds the LED dots and builds the shoot
 * editor, the key editor host and the macro editor host, which DoHandleNotify consults before its
 * own handling. ShowState keeps the snapshot in state_, which later handlers read to keep the
 * stage rules and to spot unchanged values. Sliders, edits and combos are set under
 * QSignalBlocker, so showing a snapshot does not feed back as user changes.
 */
#include "shell/mouse_page.h"

#include <QAbstractButton>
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
#include "devices/device_types.h"
#include "devices/key_assignment_editor.h"
#include "devices/key_data.h"
#include "devices/macro_delete.h"
#include "devices/profile_apply.h"
#include "editors/key_set_control.h"
#include "editors/mp_device_power.h"
#include "editors/shoot_control.h"
#include "link/debug_trace.h"
#include "link/result_codes.h"
#include "profiles/feature_tabs.h"
#include "shell/desktop_pointer.h"
#include "shell/device_hub.h"
#include "shell/device_profile_bar.h"
#include "shell/key_editor_host.h"
#include "shell/language.h"
#include "shell/led_dot.h"
#include "shell/led_picture.h"
#include "shell/macro_editor_host.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

namespace {

// These are feature tab numbers as SelectFeatureTab and OnFeatureTabShown take them; the page
// opens on the performance tab.
constexpr int kPerformanceTab = 4;
constexpr int kKeysTab = 2;      // "key_Op_tab": the key editor
constexpr int kFiringTab = 9;    // "otherset_Op_tab": the shoot editor on the mouse
// This indexes the pages of the mouse_device_seting_layout stack; on this page the hint line talks
// about the pointer values.
constexpr int kPointerPage = 2;  // of the performance tab's pages

template <class T>
T* Control(QWidget* root, const QString& name) {
    return FindControl<T>(root, name);
}

void SetChecked(QWidget* root, const QString& name, bool on) {
    SetPageChecked(root, name, on);
}

// The items keep their values as decimal strings, so 30 is looked up as "30". A value that is not
// among the items leaves the current choice as it is.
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
    : SettingsPage(hub, mouse, "mouse_page.ui", parent), mouse_(mouse) {
    // Dots are collected until the first missing light_i, so the count follows the layout: light_0
    // to light_5 gives six dots.
    for (int i = 0;; ++i) {
        auto* led = Control<CLedDotUI>(Content(), QString("light_%1").arg(i));
        if (!led)
            break;
        leds_.push_back(led);
    }
    ledPicture_ = new LedPicture(Control<QWidget>(Content(), "mouse_device_picture"), leds_, this);
    SelectFeatureTab(kPerformanceTab);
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
        // The label shows the slider's starting value before any move, because valueChanged only
        // fires on later changes.
        label->setText(QString::number(slider->value()));
        connect(slider, &QSlider::valueChanged, label,
                [label](int value) { label->setText(QString::number(value)); });
    }
    BuildShootEditor();
    // The host works with the base device type, so the store callback casts back to the mouse to
    // reach its key store.
    keys_ = new KeyEditorHost(
        hub, mouse, Content(), kTypeMouse,
        [](CZentrelUSBDevice& d, size_t key, const KeyAssignment& a) {
            return static_cast<CZentrelMouseDevice&>(d).StoreKeyAssignment(key, a);
        },
        this);
    // This must come after keys_ is created, because the macro host is handed keys_.
    BuildMacroEditor();
    BuildLightPanel();
    ShowSettingsPage(0);
}

void MousePage::BuildMacroEditor() {
    // The in-use check reads state_.keys, so it reflects the last snapshot shown. The delete
    // callback passes a predicate that always answers true.
    macros_ = new MacroEditorHost(
        Hub(), mouse_, Content(), keys_, ProfileBar(),
        [](CZentrelUSBDevice& d, int index, const std::vector<std::string>& paths,
           KeyDataResult* sent) {
            return static_cast<CZentrelMouseDevice&>(d).DeleteMacro(
                index, paths, [] { return true; }, sent);
        },
        [this](int index) { return KeysUseMacro(state_.keys, index); }, this);
}

namespace {

// How the language names a function (the language id when it has no text).
std::string FunctionText(const std::string& id) {
    const QString key = QString::fromStdString(id);
    // A function id with no text in the current language is shown as the id itself.
    return AppLanguage().Has(key) ? AppLanguage().Text(key).toStdString() : id;
}

QString ButtonLabel(const KeyAssignment& a, const std::vector<std::string>& macros) {
    const std::optional<AssignmentText> text = AssignmentLabel(a, kTypeMouse, macros);
    // An assignment that has no label shows as "-".
    return text ? QString::fromStdString(text->Display(FunctionText)) : QStringLiteral("-");
}

// The button's name: the tooltip id of its hotspot on the picture.
QString ButtonName(QWidget* hotspot) {
    const QString id = hotspot->property("langTipId").toString();
    // A hotspot without a langTipId falls back to its object name.
    return id.isEmpty() ? hotspot->objectName() : AppLanguage().Text(id);
}

}  // namespace

// Each hotspot of the picture names its button and the button's function.
void MousePage::ShowButtonLabels() {
    // Hotspot key_i stands for key i of the snapshot; a key without a hotspot gets no tooltip.
    // Each tooltip reads "<button name>: <function text>".
    for (size_t i = 0; i < state_.keys.size(); ++i) {
        auto* hotspot = Control<QWidget>(Content(), QString("key_%1").arg(i));
        if (!hotspot)
            continue;
        const QString text =
            ButtonName(hotspot) + ": " + ButtonLabel(state_.keys[i].current, state_.macroNames);
        hotspot->setToolTip(text);
        hotspot->setAccessibleName(text);
    }
}

void MousePage::OpenButton(int button) {
    // A call before the key host exists, or with a button outside the snapshot's keys, does
    // nothing.
    if (!keys_ || button < 0 || static_cast<size_t>(button) >= state_.keys.size())
        return;
    // The keys tab is selected first, so the editor opens on a visible tab.
    SelectFeatureTab(kKeysTab);
    keys_->OpenKey(button, state_.keys[static_cast<size_t>(button)], ButtonTitle(button));
}

QString MousePage::ButtonTitle(int button) const {
    // It gives an empty title out of range. Otherwise it joins the same name and function text as
    // the tooltip with a dash, using the button number when there is no hotspot.
    if (button < 0 || static_cast<size_t>(button) >= state_.keys.size())
        return {};
    auto* hotspot = Control<QWidget>(Content(), QString("key_%1").arg(button));
    const QString name = hotspot ? ButtonName(hotspot) : QString::number(button);
    return name + " — " +
           ButtonLabel(state_.keys[static_cast<size_t>(button)].current, state_.macroNames);
}

// The shoot editor takes the picture's room (and the battery's below it): it
// needs the page's width. Its files are written as its fields are left and
// the mouse gets them with its own button: the hint line says so.
void MousePage::OnFeatureTabShown(int tab) {
    // featureTab_ records the tab whenever a feature tab is shown.
    featureTab_ = tab;
    if (auto* picture = Control<QWidget>(Content(), "mouse_device_picture"))
        picture->setVisible(tab != kFiringTab);
    if (CMpDevicePowerUI* power = PowerPanel())
        power->setVisible(tab != kFiringTab);
    // Tabs other than firing and keys get back the hint of the settings page that the stack
    // currently shows, through ShowSettingsPage.
    if (tab == kFiringTab)
        SetHintId("shoot_hint");
    else if (tab == kKeysTab)
        SetHintId("keyset_hint_line");  // the buttons' functions go with "save to device"
    else if (auto* pages = Control<QStackedWidget>(Content(), "mouse_device_seting_layout"))
        ShowSettingsPage(pages->currentIndex());
}

QWidget* MousePage::LedSelectPicture() const {
    return Control<QWidget>(Content(), "mouse_device_picture");
}

std::vector<QRect> MousePage::LedRects() const {
    return DotRects(LedSelectPicture(), leds_);
}

void MousePage::DoRetranslate() {
    // The base translation runs first, then the key host's own texts.
    SettingsPage::DoRetranslate();
    if (keys_)
        keys_->Retranslate();
}

void MousePage::ShowSettingsPage(int page) {
    auto* pages = Control<QStackedWidget>(Content(), "mouse_device_seting_layout");
    // A page outside the stack, such as 3 in a stack of three, is ignored and the hint stays.
    if (!pages || page < 0 || page >= pages->count())
        return;
    pages->setCurrentIndex(page);
    // Checking the matching option button keeps the option row in step with the stack. The pointer
    // page's hint then depends on whether the desktop pointer takes the values.
    SetChecked(Content(), QString("mouse_device_seting_option_%1").arg(page), true);
    // The hint line says on their page where the pointer values take effect.
    SetHintId(page != kPointerPage                                  ? "device_tishi_info"
              : DesktopPointerSupport() == DesktopPointer::kApplied ? "pointer_values_applied_note"
                                                                    : "pointer_values_note");
}

void MousePage::ShowDpiText(int stage, int level) {
    if (auto* edit = Control<QLineEdit>(Content(), QString("DPI_edit_%1").arg(stage))) {
        QSignalBlocker block(edit);
        // The DPI value is derived from the level through state_.dpi. The edit's signals are
        // blocked while its text is set.
        edit->setText(QString::number(DpiFromLevel(state_.dpi, level)));
    }
}

void MousePage::DoShowSnapshot(const SnapshotPtr& snapshot) {
    // The snapshot is assumed to be a MouseSnapshot.
    ShowState(static_cast<const MouseSnapshot&>(*snapshot));
    RefreshLightPanel();
}

// The rules the page keeps for the stages: the active stage stays on, at least
// one stage stays on, and a stage that is off cannot become the active one. A
// stage that is off looks disabled; so does a check that may not be changed.
void MousePage::ShowStageRules() {
    // The count of enabled stages decides below whether a stage is the last one on.
    int on = 0;
    for (int i = 0; i < kSnapshotStages; ++i)
        on += state_.stages[static_cast<size_t>(i)].enabled ? 1 : 0;
    for (int i = 0; i < kSnapshotStages; ++i) {
        const bool enabled = state_.stages[static_cast<size_t>(i)].enabled;
        const bool active = i == state_.activeStage;
        // An enable check is locked while its stage is on and is either active or the only one on.
        // With stages 0 and 2 on and 0 active, check 0 is locked and check 2 is free; a stage that
        // is off keeps its check free so it can be turned on.
        if (auto* check = Control<QWidget>(Content(), QString("DPI_enable_check_%1").arg(i)))
            check->setEnabled(!(enabled && (active || on <= 1)));
        // A stage's select check, slider, edit and colour work only while the stage is on.
        for (const char* prefix :
             {"DPI_select_check_", "DPI_slider_", "DPI_edit_", "DPI_color_option_"})
            if (auto* w = Control<QWidget>(Content(), QString(prefix) + QString::number(i)))
                w->setEnabled(enabled);
    }
}

void MousePage::ShowState(const MouseSnapshot& s) {
    // state_ is stored first; the label, title and range helpers below all read it.
    state_ = s;
    if (keys_)
        keys_->SetMacroNames(s.macroNames);
    if (macros_)
        macros_->ShowLibraryNames(s.macroNames);
    ShowButtonLabels();
    // An open key editor is retitled, so its title follows the new function text.
    if (keys_ && keys_->Editor() && keys_->Editor()->OpenedKey() >= 0)
        keys_->Editor()->SetTitle(ButtonTitle(keys_->Editor()->OpenedKey()));
    for (int i = 0; i < kSnapshotStages; ++i) {
        const MouseSnapshotStage& stage = s.stages[static_cast<size_t>(i)];
        SetChecked(Content(), QString("DPI_enable_check_%1").arg(i), stage.enabled);
        SetChecked(Content(), QString("DPI_select_check_%1").arg(i), i == s.activeStage);
        if (auto* slider = Control<QSlider>(Content(), QString("DPI_slider_%1").arg(i))) {
            QSignalBlocker block(slider);
            // The snapshot's level range is applied only when it does not come from the layout and
            // max exceeds min; otherwise the slider keeps its .ui range.
            if (!s.levels.fromLayout && s.levels.max > s.levels.min)
                slider->setRange(s.levels.min, s.levels.max);
            slider->setValue(stage.level);
        }
        if (auto* edit = Control<QLineEdit>(Content(), QString("DPI_edit_%1").arg(i))) {
            QSignalBlocker block(edit);
            edit->setText(QString::number(stage.dpi));
            const auto [lowest, highest] = DpiRange();
            // The tooltip shows the DPI range derived from the snapshot's lowest and highest
            // levels.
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
        // The debounce value is used as the combo row; a value past the last row leaves the combo
        // as it was.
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
            // The label is refreshed here because the blocked slider raises no valueChanged to
            // update it.
            if (auto* label = Control<QLabel>(Content(), QString(name) + "_value"))
                label->setText(QString::number(slider->value()));
        }
    SetChecked(Content(), "pointer_precision_check", s.system.pointerPrecision != 0);
    SetChecked(Content(), "scrolls_page_check", s.system.scrollPage != 0);
    // The lines slider works only while page scrolling is off; CommitPointerValues keeps the same
    // rule.
    if (auto* slider = Control<QSlider>(Content(), "scroll_speed_slider"))
        slider->setEnabled(s.system.scrollPage == 0);
}

void MousePage::DoShowFrame() {
    ledPicture_->Show(mouse_.Frame());
}

void MousePage::Edit(const std::string& field,
                     std::function<MouseCommit(CZentrelMouseDevice&)> edit, bool writesDevice) {
    CZentrelMouseDevice* mouse = &mouse_;
    // Only the device pointer and the edit are captured for the queued work; the field name labels
    // the edit for PostEdit.
    PostEdit(
        field, [mouse, edit = std::move(edit)] { return edit(*mouse); }, writesDevice);
}

std::pair<int, int> MousePage::DpiRange() const {
    // Both ends are converted and then ordered, so the pair is low-to-high even if DPI fell as the
    // level rose.
    const int a = DpiFromLevel(state_.dpi, state_.levels.min);
    const int b = DpiFromLevel(state_.dpi, state_.levels.max);
    return {std::min(a, b), std::max(a, b)};
}

void MousePage::CommitPointerValues() {
    // Missing sliders fall back to the snapshot's values, so the commit always carries a full set.
    // A missing check counts as off.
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
    // The lines slider is disabled while page scrolling is checked, the same rule ShowState
    // applies.
    if (auto* slider = Control<QSlider>(Content(), "scroll_speed_slider"))
        slider->setEnabled(!page);
    // writesDevice is false: SetPointerValues only stores the values.
    Edit(
        "pointer values",
        [=](CZentrelMouseDevice& m) {
            MouseCommit c;
            c.saved = m.SetPointerValues(doubleClick, speed, precision, page, lines);
            c.sent = 1;  // the mouse keeps none of them
            return c;
        },
        false);
    // The desktop's pointer takes them where it has a standard setting for them.
    ApplyDesktopPointer({speed, doubleClick, precision});
}

void MousePage::BuildShootEditor() {
    // Without the slot or shoot_control.ui, no shoot editor is built and shoot_ stays null, which
    // DoHandleNotify checks.
    auto* slot = Control<QWidget>(Content(), "ShootControlItem");
    if (!slot)
        return;
    QWidget* layout = LoadLayout("shoot_control.ui", slot);
    if (!layout)
        return;
    AppLanguage().Translate(layout);
    shoot_ = new CShootControlUI(
        layout, [](const QString& id) { return AppLanguage().Text(id); }, slot);
    // A slot without a layout gets a vertical one, so the editor can fill it.
    if (!slot->layout())
        new QVBoxLayout(slot);
    slot->layout()->setContentsMargins(0, 0, 0, 0);
    slot->layout()->addWidget(shoot_);
    // A failed Bind is only traced; the editor is still shown.
    if (!shoot_->Bind(mouse_.ProfileFolder(), mouse_.DefaultDataFolder()))
        DebugTrace("shoot editor: a control is missing from shoot_control.ui");
    connect(shoot_, &CShootControlUI::sendRequested, this, &MousePage::SendShootData);
    connect(shoot_, &CShootControlUI::notice, this, &MousePage::ShowShootNotice);
}

// The four patterns go to the mouse on its queue; a newer request replaces
// one that has not started.
void MousePage::SendShootData() {
    CZentrelMouseDevice* mouse = &mouse_;
    // The page outlives the device work: the queues stop before the window goes.
    MousePage* page = this;
    Hub().Post(
        mouse,
        [mouse, page] {
            const int sent = mouse->SendShootData();
            // The result is handed back to the UI thread. A code other than kResultOk shows the
            // reason text found through EditReasonId.
            RunOnUi(page, [page, sent] {
                if (sent == kResultOk)
                    page->ShowHint(AppLanguage().Text("shoot_sent"), true);
                else
                    page->ShowHint(AppLanguage()
                                       .Text("shoot_not_sent")
                                       .arg(AppLanguage().Text(EditReasonId(sent))),
                                   false);
                // shootDataSent carries the result code whether or not the send succeeded.
                emit page->shootDataSent(sent);
            });
        },
        "shoot data");
}

// A refused value goes to the hint line; a file that could not be imported,
// exported or restored to a message window.
void MousePage::ShowShootNotice(const QString& id, const QString& detail, bool ok) {
    QString text = AppLanguage().Text(id);
    // The detail is filled in only when the language text has a %1 place for it.
    if (text.contains("%1"))
        text = text.arg(detail);
    // Only the range notice goes to the hint line. Every other notice opens an OK-only message
    // window over the page's window at scale 96.
    if (id == "shoot_value_range")
        ShowHint(text, ok);
    else
        ShowMessageWindow(window(), {}, text, 96, false, kMessageOk);
}

bool MousePage::DoHandleNotify(const Notification& n) {
    // Handlers are tried in a fixed order (profile bar, lighting, shoot, macros, keys) and the
    // first to claim a notification ends the search.
    if (HandleBarNotify(n) || HandleLightNotify(n))
        return true;
    if (shoot_ && shoot_->HandleNotify(n.type, n.name))
        return true;
    if (macros_ && macros_->HandleNotify(n.type, n.name))
        return true;
    if (keys_ && keys_->HandleNotify(n.type, n.name))
        return true;
    // A click on hotspot key_i opens the key editor for button i.
    if (n.type == "click" && NamePrefix(n.name) == "key_" && NameIndex(n.name) >= 0) {
        OpenButton(NameIndex(n.name));
        return true;
    }
    const QString& name = n.name;
    const QString prefix = NamePrefix(name);
    const int index = NameIndex(name);
    const auto stage = static_cast<size_t>(index);
    if (n.type == "click" && prefix == "DPI_color_option_" && index >= 0 &&
        index < kSnapshotStages) {
        // The stage's colour: picked, shown, stored in the stage and written.
        const Rgb old = state_.stages[stage].colour;
        const std::optional<uint32_t> picked =
            PickColour(0xFF000000u | uint32_t{old.r} << 16 | uint32_t{old.g} << 8 | old.b);
        if (!picked)
            return true;
        // The picked value is unpacked from its low three bytes, and any alpha is dropped.
        const Rgb colour{static_cast<uint8_t>(*picked >> 16), static_cast<uint8_t>(*picked >> 8),
                         static_cast<uint8_t>(*picked)};
        Edit("stage colour " + std::to_string(stage),
             [stage, colour](CZentrelMouseDevice& m) { return m.SetStageColour(stage, colour); });
        return true;
    }
    if (n.type == "selectchanged") {
        auto* b = qobject_cast<QAbstractButton*>(n.sender.data());
        const bool on = b && b->isChecked();
        if (prefix == "DPI_enable_check_" && index >= 0 && index < kSnapshotStages) {
            // This counts the stages that are on besides the one being changed.
            int others = 0;
            for (int i = 0; i < kSnapshotStages; ++i)
                others += i != index && state_.stages[static_cast<size_t>(i)].enabled ? 1 : 0;
            // Turning off the active stage, or the last one on, is refused. The box is checked
            // again and no edit is posted.
            if (!on && (index == state_.activeStage || others == 0)) {
                SetChecked(Content(), name, true);  // the active or last stage stays on
                return true;
            }
            // state_ changes before the edit is posted, so the locks follow at once without
            // waiting for a snapshot.
            state_.stages[stage].enabled = on;
            ShowStageRules();
            Edit("stage enabled " + std::to_string(stage),
                 [stage, on](CZentrelMouseDevice& m) { return m.SetStageEnabled(stage, on); });
        } else if (prefix == "DPI_select_check_" && index >= 0 && index < kSnapshotStages) {
            // Selecting a stage that is off puts the selection back on the current active stage.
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
            // For these option groups, the option's index is the value sent.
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
            // Either check commits all the pointer values together.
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
            // Moving the lines slider turns off page scrolling, so the lines value takes effect.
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
        // Surrounding spaces are dropped. Text that is empty, not a number, or equal to the
        // stage's DPI restores the text of the stored level.
        const QString text = edit->text().trimmed();
        const int typed = text.toInt(&ok);
        // Nothing typed, or the value it shows already: the stage keeps its level
        // (a level shows as a DPI value that may read back as a nearby level).
        if (text.isEmpty() || !ok || typed == state_.stages[stage].dpi) {
            ShowDpiText(index, state_.stages[stage].level);
            return true;
        }
        // The typed value is clamped to the text bounds and then mapped to a level. A value
        // outside DpiRange gets the dpi_clamped note; one the level reads back differently gets
        // dpi_rounded.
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
        // A value that lands on the current level still shows its note but posts nothing.
        if (level == state_.stages[stage].level)
            return true;       // no change: nothing to save or write
        SetPendingNote(note);  // stays in front of the edit's result
        // The clamped DPI is sent, not the level; the device derives its own level from it.
        Edit("stage dpi " + std::to_string(stage),
             [stage, dpi](CZentrelMouseDevice& m) { return m.SetStageDpi(stage, dpi); });
        return true;
    }
    if (n.type == "itemselect") {
        auto* combo = qobject_cast<QComboBox*>(n.sender.data());
        if (!combo)
            return false;
        if (name == "Anti_Shake_combo_timeSelect") {
            // The combo row is the debounce value, matching how ShowState selects it.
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
            // Each item's data is a decimal string; text that does not parse gives 0.
            const int value = combo->currentData().toString().toInt();
            Edit(std::string("sleep ") + combo_name,
                 [which = which, value](CZentrelMouseDevice& m) {
                     return m.SetSleep(which, value);
                 });
            return true;
        }
    }
    // Unclaimed notifications return false so the caller can handle them.
    return false;
}
