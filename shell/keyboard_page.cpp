/*
 * Builds and runs the keyboard's settings page: a picture of key caps placed from the column
 * table, a key editor host, a macro editor host, a light panel and the setting controls. Each
 * snapshot is copied into state_ first, and every show step reads state_: the options, flags and
 * repeat slider, then the cap labels, then the LED colours through each position's LED number.
 * Control notifications pass through DoHandleNotify, where the profile bar, the lighting panel,
 * the macro editor and the key editor get the first chance. The page's own controls then queue
 * device edits through Edit and PostEdit. AttachKeyboardKeyReactions sends key presses, from the
 * window or system-wide, to the keyboard's reactive lighting through KeyEventByCode.
 */
#include "shell/keyboard_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "devices/device_types.h"
#include "devices/key_assignment_editor.h"
#include "devices/keyboard_layout.h"
#include "devices/macro_delete.h"
#include "editors/key_set_control.h"
#include "hook/key_capture.h"
#include "shell/device_profile_bar.h"
#include "shell/key_cap.h"
#include "shell/key_editor_host.h"
#include "shell/key_reaction_filter.h"
#include "shell/keyboard_picture.h"
#include "shell/language.h"
#include "shell/macro_editor_host.h"
#include "shell/music_lighting.h"
#include "shell/skin.h"

namespace {

// The feature tab the constructor selects once every panel is built.
constexpr int kPerformanceTab = 4;

// How the language names a function (the language id when it has no text).
LanguageText FromLanguage() {
    // The language is looked up each time the returned function runs, so a label shows the
    // language current at that moment.
    return [](const std::string& id) {
        const QString key = QString::fromStdString(id);
        return AppLanguage().Has(key) ? AppLanguage().Text(key).toStdString() : id;
    };
}

// A "-" stands for an assignment that AssignmentLabel cannot describe.
QString LabelOf(const KeyAssignment& a, const std::vector<std::string>& macros) {
    const std::optional<AssignmentText> text = AssignmentLabel(a, kTypeKeyboard, macros);
    return text ? QString::fromStdString(text->Display(FromLanguage())) : QStringLiteral("-");
}

// The few signs a key cap has room for, by the key's language id; other
// labels are shown as they are (elided when long).
QString CapText(const KeyAssignment& a, const std::vector<std::string>& macros) {
    // Built once, on the first call, and keyed by the language id, so these forms hold whatever
    // language is set.
    static const QHash<QString, QString> shortForms = {
        {"keyboard_key_BackSpace", "⌫"},   {"keyboard_key_Caplk", "⇪"},
        {"keyboard_key_LCtrl", "Ctrl"},    {"keyboard_key_RCtrl", "Ctrl"},
        {"keyboard_key_LShift", "⇧"},      {"keyboard_key_RShift", "⇧"},
        {"keyboard_key_LAlt", "Alt"},      {"keyboard_key_RAlt", "Alt"},
        {"keyboard_key_LWin", "Win"},      {"keyboard_key_RWin", "Win"},
        {"keyboard_key_Print Scr", "Prt"}, {"keyboard_key_Scroll Lock", "Scr"},
        {"keyboard_key_Pause", "Pau"},     {"keyboard_key_Page Up", "⇞"},
        {"keyboard_key_Page Down", "⇟"},   {"keyboard_key_Insert", "Ins"},
        {"keyboard_key_Delete", "Del"},    {"keyboard_key_Home", "⇱"},
        {"keyboard_key_End", "⇲"},         {"keyboard_key_Num Lock", "Num"},
        {"keyboard_key_Num Enter", "↵"},   {"keyboard_key_Enter", "↵"},
        {"keyboard_key_Space", "␣"},       {"keyboard_key_Tab", "⇥"},
        {"keyboard_key_Right", "→"},       {"keyboard_key_Left", "←"},
        {"keyboard_key_Up", "↑"},          {"keyboard_key_Down", "↓"},
        {"keyboard_key_App", "☰"},         {"keyboard_key_Decimal", "."},
        {"keyboard_key_K45", "\\"},        {"keyboard_key_K42", "#"},
        {"keyboard_key_K56", "Int1"},      {"keyboard_key_K107", "Int2"},
        {"keyboard_key_K14", "Int3"},      {"keyboard_key_K131", "Int4"},
        {"keyboard_key_K132", "Int5"},     {"keyboard_key_GM", "GM"},
        {"keyboard_key_FN", "Fn"},         {"keyboard_key_K133", "L1"},
        {"keyboard_key_K150", "L2"},       {"keyboard_key_K151", "L3"},
    };
    const std::optional<AssignmentText> text = AssignmentLabel(a, kTypeKeyboard, macros);
    // Only a label made of exactly one language id and no literal text is shortened. Labels with
    // literal text or several ids, such as combinations or macros, take the full label.
    if (text && text->languageIds.size() == 1 && text->literal.empty()) {
        const QString id = QString::fromStdString(text->languageIds.front());
        if (const auto it = shortForms.find(id); it != shortForms.end())
            return *it;
        // "keyboard_key_Num " is 17 characters, so a size of at most 18 leaves a single sign:
        // "keyboard_key_Num 7" shows "7". "Num Lock" and "Num Enter" are caught by the table
        // first.
        if (id.startsWith("keyboard_key_Num ") && id.size() <= 18)
            return id.mid(17);
    }
    return LabelOf(a, macros);
}

}  // namespace

// The filter's parent is owner, and the connection uses owner as its context, so both stop when
// owner is destroyed. The lambda holds keyboard by reference, so the keyboard has to outlive
// owner.
void AttachKeyboardKeyReactions(CZentrelKeyboardDevice& keyboard, QObject* owner) {
    // Typing in the window lights the reactive effects, whichever page shows.
    qApp->installEventFilter(new KeyReactionFilter(keyboard, owner));
    // With system-wide capture on, keys typed in any window light it too.
    QObject::connect(&AppKeyCapture(), &KeyCapture::keyCaptured, owner,
                     [&keyboard](quint8 scanCode, quint32 flags, bool pressed) {
                         if (AppKeyCapture().ActiveSource() != KeyCaptureSource::kSystem)
                             return;  // the window's own keys come through the filter
                         // Bit 0 of flags marks an extended key and becomes the 0x100 bit. For
                         // example, scan code 0x48 with that flag gives 0x148, the same encoding
                         // the filter uses.
                         const auto code =
                             static_cast<uint16_t>((flags & 1) != 0 ? 0x100 | scanCode : scanCode);
                         // 1 reports a press and 2 a release.
                         keyboard.KeyEventByCode(code, pressed ? 1 : 2);
                     });
}

// The key editor host must exist before BuildMacroEditor, which hands keys_ to the macro editor,
// and before any snapshot, since ShowKeyLabels uses keys_ without a check.
KeyboardPage::KeyboardPage(DeviceHub& hub, CZentrelKeyboardDevice& keyboard, QWidget* parent)
    : SettingsPage(hub, keyboard, "keyboard_page.ui", parent), keyboard_(keyboard) {
    SetHintId("keyboard_tishi_info");
    BuildKeyCaps();
    keys_ = new KeyEditorHost(
        hub, keyboard, Content(), kTypeKeyboard,
        [](CZentrelUSBDevice& d, size_t position, const KeyAssignment& a) {
            // The host works with the generic USB device; the store goes back to the keyboard type
            // it was built for.
            return static_cast<CZentrelKeyboardDevice&>(d).StoreKeyAssignment(position, a);
        },
        this);
    BuildMacroEditor();
    BuildLightPanel();
    SelectFeatureTab(kPerformanceTab);
    auto* slider = FindControl<QSlider>(Content(), "repeat_rate_slider");
    auto* value = FindControl<QLabel>(Content(), "repeat_rate_slider_value");
    // The value label only follows the slider here. Writing the rate to the device happens in
    // DoHandleNotify on "valuechanged".
    if (slider && value) {
        value->setText(QString::number(slider->value()));
        connect(slider, &QSlider::valueChanged, value,
                [value](int v) { value->setText(QString::number(v)); });
    }
}

// One key per key position, placed by the column table (LED n sits under
// position n), added row by row so that the arrow keys and the list of keys
// read as the keyboard does.
void KeyboardPage::BuildKeyCaps() {
    // Every position starts null, so KeyCap answers for all positions even when the panel is
    // missing and no cap is built.
    caps_.fill(nullptr, static_cast<int>(kKeyboardPositionCount));
    auto* panel = FindControl<QWidget>(Content(), "SelectPanel");
    if (!panel)
        return;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new CKeyboardPictureUI(panel);
    picture_->setObjectName("keyboard_keys");
    picture_->setAccessibleName(panel->accessibleName());
    picture_->SetGrid(static_cast<int>(kKeyboardColumns), static_cast<int>(kKeyboardRows));
    layout->addWidget(picture_);
    for (size_t row = 0; row < kKeyboardRows; ++row) {
        for (size_t column = 0; column < kKeyboardColumns; ++column) {
            const uint8_t position = KeyboardColumns()[column][row];
            // A position listed in more than one cell of the table gets a cap only at its first
            // cell in row order. The order in which caps are added is also the picture's key
            // order, which its first focus uses.
            if (position >= kKeyboardPositionCount || !KeyboardPositionHasKey(position) ||
                caps_[position])
                continue;
            CKeyCapUI* cap = picture_->AddKey(static_cast<int>(column), static_cast<int>(row));
            cap->setObjectName(QString("key_%1").arg(position));
            caps_[position] = cap;
        }
    }
}

QWidget* KeyboardPage::LedSelectPicture() const {
    return picture_;
}

// Each LED's area: the cell of the key it lights.
std::vector<QRect> KeyboardPage::LedRects() const {
    // The result is indexed by LED number. An LED that no key lights keeps an empty QRect, and if
    // two positions share an LED the later position's cell wins.
    std::vector<QRect> rects;
    if (!picture_)
        return rects;
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        CKeyCapUI* cap = KeyCap(j);
        const uint8_t led = state_.keys[j].led;
        if (!cap || led == kKeyboardUnmapped)
            continue;
        // The vector grows to the largest LED seen so far. For example, LED 40 seen first makes 41
        // entries.
        if (rects.size() <= led)
            rects.resize(static_cast<size_t>(led) + 1);
        rects[led] = picture_->CellOf(cap);
    }
    return rects;
}

void KeyboardPage::DoRetranslate() {
    SettingsPage::DoRetranslate();
    if (keys_)
        keys_->Retranslate();
}

CKeyCapUI* KeyboardPage::KeyCap(size_t position) const {
    return position < static_cast<size_t>(caps_.size()) ? caps_[static_cast<int>(position)]
                                                        : nullptr;
}

void KeyboardPage::ShowKeyLabels() {
    // The full label goes to the tooltip and the accessible name, and the short cap text to the
    // face. Showing the picked key again refreshes the info text and the editor title with the new
    // names.
    keys_->SetMacroNames(state_.macroNames);
    if (macros_)
        macros_->ShowLibraryNames(state_.macroNames);
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        CKeyCapUI* cap = KeyCap(j);
        if (!cap)
            continue;
        const QString label = LabelOf(state_.keys[j].current, state_.macroNames);
        cap->SetLabel(CapText(state_.keys[j].current, state_.macroNames));
        cap->setToolTip(label);
        cap->setAccessibleName(label);
    }
    if (picked_ >= 0)
        ShowPickedKey(picked_);
}

// A key picked on the picture opens in the key editor.
void KeyboardPage::PickKey(int position) {
    // picked_ moves even to a position without a cap, which clears the previous mark. The editor
    // opens only for a real key.
    ShowPickedKey(position);
    if (!KeyCap(static_cast<size_t>(position)))
        return;
    // The editor gets the current and factory assignments as the last snapshot has them.
    const KeyboardSnapshotKey& k = state_.keys[static_cast<size_t>(position)];
    keys_->OpenKey(position, KeyEntry{k.current, k.factory}, KeyTitle(position));
}

QString KeyboardPage::KeyTitle(int position) const {
    const KeyboardSnapshotKey& k = state_.keys[static_cast<size_t>(position)];
    return AppLanguage()
        .Text("keyset_key_title_text")
        .arg(position)
        .arg(LabelOf(k.current, state_.macroNames));
}

void KeyboardPage::ShowPickedKey(int position) {
    // The old cap loses its mark before picked_ changes. If the new position has no cap, nothing
    // stays marked.
    if (CKeyCapUI* before = picked_ >= 0 ? KeyCap(static_cast<size_t>(picked_)) : nullptr)
        before->SetPicked(false);
    picked_ = position;
    CKeyCapUI* cap = KeyCap(static_cast<size_t>(position));
    if (!cap)
        return;
    cap->SetPicked(true);
    const KeyboardSnapshotKey& k = state_.keys[static_cast<size_t>(position)];
    const QString none = AppLanguage().Text("key_info_none");
    // The factory assignment is rebuilt from the position's factory triple so it can be labelled
    // like the current one.
    const KeyTriple factory = KeyboardFactoryTriple(static_cast<size_t>(position));
    KeyAssignment f;
    f.category = factory.category;
    f.param1 = factory.param1;
    f.param2 = factory.param2;
    if (auto* info = FindControl<QLabel>(Content(), "key_info")) {
        info->setProperty("langId", QVariant());  // a text of its own now
        // The five arguments in order: position, current function, factory function, slot and LED.
        // An unmapped slot or LED shows the language's "none" text.
        info->setText(AppLanguage()
                          .Text("key_info_text")
                          .arg(position)
                          .arg(LabelOf(k.current, state_.macroNames))
                          .arg(LabelOf(f, state_.macroNames))
                          .arg(k.slot == kKeyboardUnmapped ? none : QString::number(k.slot))
                          .arg(k.led == kKeyboardUnmapped ? none : QString::number(k.led)));
    }
    // The editor's title is refreshed only when the editor has this very key open.
    if (keys_->Editor() && keys_->Editor()->OpenedKey() == position)
        keys_->Editor()->SetTitle(KeyTitle(position));
}

void KeyboardPage::DoShowSnapshot(const SnapshotPtr& snapshot) {
    // The snapshot is taken to be a keyboard snapshot. It is copied first because every step below
    // reads state_.
    state_ = static_cast<const KeyboardSnapshot&>(*snapshot);
    RefreshLightPanel();
    const KeyboardSystem& s = state_.system;
    SelectOption("polling_rate_option_", kKeyboardPollingOptions, state_.pollingOption);
    SelectOption("repeat_delay_check_", kKeyboardRepeatDelayOptions, state_.repeatDelayOption);
    SetPageChecked(Content(), "winlockflag_option", s.winFlag != 0);
    SetPageChecked(Content(), "wflag_option", s.wFlag != 0);
    SetPageChecked(Content(), "6flag_option", s.key6Flag != 0);
    if (auto* slider = FindControl<QSlider>(Content(), "repeat_rate_slider")) {
        // Blocking the slider's signals keeps setValue from raising a change that would queue a
        // repeat-rate edit back to the device. It also blocks the label's connection, so the label
        // is set by hand.
        QSignalBlocker block(slider);
        slider->setValue(s.repeat);
        if (auto* value = FindControl<QLabel>(Content(), "repeat_rate_slider_value"))
            value->setText(QString::number(slider->value()));
    }
    // Labels come before the frame so the colours use the LED map of this snapshot.
    ShowKeyLabels();
    DoShowFrame();
}

void KeyboardPage::DoShowFrame() {
    // With no frame yet, the caps keep their colours.
    const std::shared_ptr<const LedFrame> frame = keyboard_.Frame();
    if (!frame)
        return;
    for (size_t j = 0; j < kKeyboardPositionCount; ++j) {
        CKeyCapUI* cap = KeyCap(j);
        const uint8_t led = state_.keys[j].led;
        // An LED beyond the frame's length is skipped rather than read.
        if (!cap || led == kKeyboardUnmapped || led >= frame->size())
            continue;
        const Rgb c = DeviceColour((*frame)[led]);
        cap->SetLedColour(QColor(c.r, c.g, c.b));
    }
}

void KeyboardPage::BuildMacroEditor() {
    macros_ = new MacroEditorHost(
        Hub(), keyboard_, Content(), keys_, ProfileBar(),
        [](CZentrelUSBDevice& d, int index, const std::vector<std::string>& paths,
           KeyDataResult* sent) {
            // The delete callback's confirmation always answers yes.
            return static_cast<CZentrelKeyboardDevice&>(d).DeleteMacro(
                index, paths, [] { return true; }, sent);
        },
        [this](int index) {
            // Whether a macro is in use is judged from the keys of the snapshot shown at the time
            // of the call.
            std::vector<KeyEntry> keys;
            for (const auto& k : state_.keys)
                keys.push_back(KeyEntry{k.current, k.factory});
            return KeysUseMacro(keys, index);
        },
        this);
}

void KeyboardPage::Edit(const std::string& field,
                        std::function<DeviceCommit(CZentrelKeyboardDevice&)> edit,
                        bool writesDevice) {
    // The queued edit captures the keyboard, not the page, and runs against it when the queue
    // reaches it. writesDevice is false for the repeat delay and repeat rate.
    CZentrelKeyboardDevice* keyboard = &keyboard_;
    PostEdit(
        field, [keyboard, edit = std::move(edit)] { return edit(*keyboard); }, writesDevice);
}

bool KeyboardPage::DoHandleNotify(const Notification& n) {
    // A name taken by one of these handlers never reaches the checks below, so the order sets
    // which handler wins.
    if (HandleBarNotify(n) || HandleLightNotify(n))
        return true;
    if (macros_ && macros_->HandleNotify(n.type, n.name))
        return true;
    if (keys_->HandleNotify(n.type, n.name))
        return true;
    const QString& name = n.name;
    const QString prefix = NamePrefix(name);
    const int index = NameIndex(name);
    if (n.type == "click") {
        // Cap names are "key_" plus the position, given in BuildKeyCaps.
        if (prefix == "key_" && index >= 0) {
            PickKey(index);
            return true;
        }
        if (name == "music_setting_btn") {
            if (MusicLighting* music = AppMusicLighting())
                music->OpenMusicWindow();
            return true;
        }
        if (name == "reset_repeat_btn") {
            // Only the text field is cleared; nothing goes to the device.
            if (auto* field = FindControl<QLineEdit>(Content(), "repeat_input_richedit"))
                field->clear();
            return true;
        }
        return false;
    }
    if (n.type == "selectchanged") {
        auto* b = qobject_cast<QAbstractButton*>(n.sender.data());
        // A sender that is missing or is not a button counts as unchecked.
        const bool on = b && b->isChecked();
        // The option's index, taken from its name, is passed on as the device's option index.
        // SelectOption uses the same prefixes to show them.
        if (prefix == "polling_rate_option_" && index >= 0) {
            Edit("report rate",
                 [index](CZentrelKeyboardDevice& k) { return k.SetPollingRate(index); });
        } else if (prefix == "repeat_delay_check_" && index >= 0) {
            Edit(
                "repeat delay",
                [index](CZentrelKeyboardDevice& k) { return k.SetRepeatDelay(index); }, false);
        } else if (name == "winlockflag_option" || name == "wflag_option" ||
                   name == "6flag_option") {
            // Any name that is neither of the first two is the 6-key rollover flag.
            const KeyboardFlag flag = name == "winlockflag_option" ? KeyboardFlag::WinLock
                                      : name == "wflag_option"     ? KeyboardFlag::W
                                                                   : KeyboardFlag::Key6;
            Edit(name.toStdString(),
                 [flag, on](CZentrelKeyboardDevice& k) { return k.SetFlag(flag, on); });
        } else {
            return false;
        }
        return true;
    }
    // Live and final moves both update the label and the audio companion, and no device edit is
    // queued.
    if ((n.type == "valuechanged" || n.type == "movevaluechanged") &&
        (name == "R_light_slider" || name == "G_light_slider" || name == "B_light_slider")) {
        ShowMusicSlider(name);
        return true;
    }
    // Only the final value of the repeat slider queues an edit, not each live move.
    if (n.type == "valuechanged" && name == "repeat_rate_slider") {
        auto* slider = qobject_cast<QSlider*>(n.sender.data());
        if (!slider)
            return false;
        const int value = slider->value();
        Edit(
            "repeat rate", [value](CZentrelKeyboardDevice& k) { return k.SetRepeatRate(value); },
            false);
        return true;
    }
    return false;
}

// The music colour sliders: "R %d" beside each; the value goes to the audio
// companion while it runs, nothing to the keyboard.
void KeyboardPage::ShowMusicSlider(const QString& name) {
    auto* slider = FindControl<QSlider>(Content(), name);
    if (!slider)
        return;
    // The slider's first letter picks the label and the channel. For example, "G_light_slider" at
    // 128 sets "G_light_label" to "G 128" and sends 128 to Green. Any letter other than R or G
    // goes to Blue.
    const QChar letter = name.front();
    const int value = slider->value();
    if (auto* label = FindControl<QLabel>(Content(), QString(letter) + "_light_label"))
        label->setText(QString("%1 %2").arg(letter).arg(value));
    const AudioChannel channel = letter == 'R'   ? AudioChannel::Red
                                 : letter == 'G' ? AudioChannel::Green
                                                 : AudioChannel::Blue;
    if (MusicLighting* music = AppMusicLighting())
        music->Slider(channel, value);
}
