/*
 * Connects the layout's controls to a KeyAssignmentEditor model. Bind looks up each control by
 * object name; a missing one stays null, so every later step checks for null. Collect copies the
 * widgets into model_.Controls() before a model call, and Show copies Controls() back afterwards,
 * with signals blocked so the writes raise no new notifications. HandleNotify routes the page's
 * notifications to the model. The model's apply sink emits applyRequested for the open key.
 */
#include "editors/key_set_control.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "devices/device_types.h"

namespace {

// The items of the function list, by function type.
constexpr const char* kFunctionItemIds[kFunctionTypeCount] = {
    "keyset_function_0", "keyset_function_1", "keyset_function_2",  "keyset_function_3",
    "keyset_function_4", "keyset_function_5", "keyset_function_6",  "keyset_function_7",
    "keyset_function_8", "keyset_function_9", "keyset_function_10", "keyset_function_11"};
constexpr const char* kTiltDirectionIds[] = {"keyset_tilt_left", "keyset_tilt_right"};
constexpr const char* kWheelDirectionIds[] = {"keyset_wheel_up", "keyset_wheel_down"};
// Play modes 0-3 of a macro, then "a number of times".
constexpr const char* kMacroModeIds[] = {"keyset_macro_mode_0", "keyset_macro_mode_1",
                                         "keyset_macro_mode_2", "keyset_macro_mode_3",
                                         "keyset_macro_mode_4"};
constexpr int kMacroItemHeight = 30;

template <class T>
T* Find(QWidget* root, const char* name) {
    // Searches the whole subtree of root by object name; a null root or no match gives null.
    return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QString Std(const std::string& s) {
    return QString::fromStdString(s);
}

void SetTexts(QComboBox* combo, const QStringList& texts) {
    if (!combo)
        return;
    // Blocked so refilling raises no selection change. The old index is kept only while it is
    // still in range: 3 items shrinking to 2 with index 2 selected ends with no selection.
    QSignalBlocker block(combo);
    const int selected = combo->currentIndex();
    // With an equal count the texts are replaced in place, which keeps item data and selection; a
    // different count rebuilds the list.
    if (combo->count() != texts.size()) {
        combo->clear();
        combo->addItems(texts);
    } else {
        for (int i = 0; i < texts.size(); ++i)
            combo->setItemText(i, texts[i]);
    }
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

void Select(QComboBox* combo, int index) {
    if (!combo)
        return;
    QSignalBlocker block(combo);
    // An out-of-range index, -1 included, clears the selection rather than leaving the old item
    // shown.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int Selected(const QComboBox* combo, int fallback) {
    // A missing combo returns the given value, so Collect leaves that field of the model
    // unchanged.
    return combo ? combo->currentIndex() : fallback;
}

void SetField(QLineEdit* edit, const std::string& text) {
    if (!edit)
        return;
    QSignalBlocker block(edit);
    edit->setText(Std(text));
}

void ReadField(const QLineEdit* edit, std::string& text) {
    if (edit)
        text = edit->text().toStdString();
}

}  // namespace

CKeySetControlUI::CKeySetControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent),
      content_(content),
      text_(std::move(text)),
      model_([this](const std::string& id) {
          // The hidden "text_test" label turns an id into its text.
          const QString t = text_ ? text_(Std(id)) : Std(id);
          // textTest_ stays null until Bind finds it, so lookups before that just return the text.
          if (textTest_)
              textTest_->setText(t);
          return t.toStdString();
      }) {
    Init();
}

CKeySetControlUI::CKeySetControlUI(const ContentMaker& make, TextLookup text, QWidget* parent)
    : CKeySetControlUI(static_cast<QWidget*>(nullptr), std::move(text), parent) {
    if (QWidget* made = make ? make(this) : nullptr) {
        // The placeholder Init made is swapped for the new content in the same layout slot.
        // replaceWidget hands back the old item, which the layout no longer owns. When make gives
        // null, the placeholder stays.
        delete layout()->replaceWidget(content_, made);  // the placeholder's layout item
        delete content_;
        content_ = made;
    }
}

void CKeySetControlUI::Init() {
    setObjectName("KeySetControlItem_editor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // content_ is never null after construction; HandleNotify and Show search it without checking.
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
    model_.SetApplySink([this](const KeyEntry& entry) {
        // Entries applied while no key is open are dropped.
        if (openedKey_ >= 0)
            emit applyRequested(openedKey_, entry);
    });
}

void CKeySetControlUI::Bind(int deviceKind) {
    model_.SetEditorMode(deviceKind);
    panel_ = Find<QWidget>(content_, "keyset_layout");
    function_ = Find<QComboBox>(content_, "keyset_function_combo");
    pages_ = Find<QStackedWidget>(content_, "function_switch_tablayout");
    mouseButton_ = Find<QComboBox>(content_, "keyset_mousekey_combo");
    tiltDirection_ = Find<QComboBox>(content_, "keyset_mouseswing_combo");
    tiltCount_ = Find<QLineEdit>(content_, "keyset_mouseswing_num_edit");
    tiltDelay_ = Find<QLineEdit>(content_, "keyset_mouseswing_delay_edit");
    tiltSpeed_ = Find<QLineEdit>(content_, "keyset_mouseswing_speed_edit");
    wheelDirection_ = Find<QComboBox>(content_, "keyset_mousewheel_combo");
    wheelCount_ = Find<QLineEdit>(content_, "keyset_mousewheel_num_edit");
    wheelDelay_ = Find<QLineEdit>(content_, "keyset_mousewheel_delay_edit");
    wheelSpeed_ = Find<QLineEdit>(content_, "keyset_mousewheel_speed_edit");
    dpi_ = Find<QComboBox>(content_, "keyset_mousedpi_combo");
    fireInterval_ = Find<QLineEdit>(content_, "keyset_mousefire_interval_edit");
    fireCount_ = Find<QLineEdit>(content_, "keyset_mousefire_num_edit");
    keyField_ = Find<QLineEdit>(content_, "keyset_keyboard_text_edit");
    // Five option buttons with suffixes 0-4; each is made checkable so Show can check it.
    for (int i = 0; i < 5; ++i) {
        modifiers_[i] =
            content_->findChild<QAbstractButton*>(QString("key_ComBox_check_%1").arg(i));
        if (modifiers_[i])
            modifiers_[i]->setCheckable(true);
    }
    media_ = Find<QComboBox>(content_, "keyset_media_combo");
    system_ = Find<QComboBox>(content_, "keyset_system_combo");
    macro_ = Find<QComboBox>(content_, "keyset_macro_combo");
    macroMode_ = Find<QComboBox>(content_, "keyset_macro_over_combo");
    repeatPanel_ = Find<QWidget>(content_, "keyset_macro_cycle_layout");
    repeatCount_ = Find<QLineEdit>(content_, "keyset_macro_cycle_edit");
    gun_ = Find<QComboBox>(content_, "keyset_gunkey_combo");
    combination_ = Find<QComboBox>(content_, "keyset_combokey_combo");
    save_ = Find<QAbstractButton>(content_, "key_butt_keysave");
    cancel_ = Find<QAbstractButton>(content_, "key_butt_keycancel");
    proSave_ = Find<QAbstractButton>(content_, "key_butt_prosave");
    title_ = Find<QLabel>(content_, "keyset_key_title");
    captureSource_ = Find<QLabel>(content_, "key_capture_source");
    textTest_ = Find<QLabel>(content_, "text_test");
    // Numbers only in the number fields (a field that holds none reads as 0).
    for (QLineEdit* edit : {tiltCount_, tiltDelay_, tiltSpeed_, wheelCount_, wheelDelay_,
                            wheelSpeed_, fireInterval_, fireCount_, repeatCount_})
        if (edit)
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), edit));
    if (keyField_) {
        // Read-only: its text comes only from key capture, which eventFilter starts on focus.
        keyField_->setReadOnly(true);
        keyField_->installEventFilter(this);
    }
    if (function_) {
        QSignalBlocker block(function_);
        function_->clear();
        // Items carry the type's user data and get their texts in FillLists. Show and Collect find
        // items by this data rather than by position.
        for (FunctionType type : model_.FunctionItems())
            function_->addItem(QString(), QString::fromLatin1(FunctionTypeUserData(type)));
    }
    bound_ = true;
    FillLists();
    // The number fields start with the layout's values (a count of 1, ...).
    Collect();
    Reset();
    // The three action buttons start disabled. The flag lives in the model, so each Show keeps
    // them that way until SetButtonsEnabled.
    model_.Controls().buttonsEnabled = false;
    Show();
}

void CKeySetControlUI::SetButtonsEnabled(bool on) {
    // Stored in the model too, so a later Show does not undo it.
    model_.Controls().buttonsEnabled = on;
    for (QAbstractButton* b : {save_, cancel_, proSave_})
        if (b)
            b->setEnabled(on);
}

void CKeySetControlUI::FillLists() {
    auto texts = [this](std::span<const char* const> ids) {
        QStringList list;
        for (const char* id : ids)
            list << (text_ ? text_(QString::fromLatin1(id)) : QString::fromLatin1(id));
        return list;
    };
    if (function_) {
        QSignalBlocker block(function_);
        // Items are renamed in place by their stored type, so order and data survive a language
        // change; a type outside 0..kFunctionTypeCount-1 keeps its old text.
        for (int i = 0; i < function_->count(); ++i) {
            const int type = function_->itemData(i).toString().toInt();
            if (type >= 0 && type < kFunctionTypeCount)
                function_->setItemText(i, texts(std::span(&kFunctionItemIds[type], 1)).front());
        }
    }
    SetTexts(mouseButton_, texts(MouseButtonTable().names));
    SetTexts(dpi_, texts(DpiTable().names));
    SetTexts(media_, texts(MediaTable().names));
    SetTexts(system_, texts(SystemTable().names));
    SetTexts(combination_, texts(CombinationKeyTable().names));
    SetTexts(gun_, texts(GunLabels()));
    SetTexts(tiltDirection_, texts(kTiltDirectionIds));
    SetTexts(wheelDirection_, texts(kWheelDirectionIds));
    SetTexts(macroMode_, texts(kMacroModeIds));
}

void CKeySetControlUI::Retranslate() {
    // Before Bind the controls are not yet found, so there is nothing to retranslate.
    if (!bound_)
        return;
    FillLists();
    if (openedKey_ >= 0)
        Show();  // the key field's text is the key's name in the language
}

void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names) {
    model_.SetMacroNames(names);
    if (!macro_)
        return;
    QSignalBlocker block(macro_);
    macro_->clear();
    for (const std::string& name : names) {
        macro_->addItem(Std(name));
        // Each name is also its tooltip and each row is 30 px high; the list ends with nothing
        // selected.
        const int i = macro_->count() - 1;
        macro_->setItemData(i, Std(name), Qt::ToolTipRole);
        macro_->setItemData(i, QSize(0, kMacroItemHeight), Qt::SizeHintRole);
    }
    macro_->setCurrentIndex(-1);
}

void CKeySetControlUI::OpenKey(const KeyEntry& entry, const QString& title) {
    if (title_ && !title.isEmpty())
        title_->setText(title);
    // openedKey_ is not set here; until the page calls SetOpenedKey, captures are refused and
    // applies are dropped.
    model_.OpenKey(entry);
    Show();
}

void CKeySetControlUI::SetTitle(const QString& title) {
    if (title_)
        title_->setText(title);
}

void CKeySetControlUI::Reset() {
    KeyEditorControls& c = model_.Controls();
    model_.Reset();
    c.panelVisible = false;
    // Forgetting the open key makes later captures return false and drops applied entries.
    openedKey_ = -1;
    Show();
}

void CKeySetControlUI::ShowCaptureSource(const QString& text) {
    if (captureSource_)
        captureSource_->setText(text);
}

bool CKeySetControlUI::OnKeyCaptured(uint8_t scanCode, uint32_t flags) {
    if (openedKey_ < 0)
        return false;
    // Collect first so the model sees the fields as they stand, then Show to put the model's
    // result back.
    Collect();
    const bool taken = model_.OnKeyCaptured(scanCode, flags);
    Show();
    return taken;
}

void CKeySetControlUI::Apply() {
    model_.ApplyKeyEdit();
    Show();
}

bool CKeySetControlUI::HandleNotify(const QString& type, const QString& name) {
    // A name not found under content_ is not the editor's: false lets the page handle it. Any name
    // that is found returns true, even when nothing is done.
    if (!bound_ || !content_->findChild<QWidget*>(name))
        return false;
    if (type == "itemselect") {
        Collect();
        // The function and macro-mode lists change which controls the model shows, so they are
        // re-shown, not applied; any other list applies the key at once.
        if (name == "keyset_function_combo") {
            model_.OnFunctionSelected(model_.Controls().functionType);
            Show();
        } else if (name == "keyset_macro_over_combo") {
            model_.OnMacroModeSelected(model_.Controls().macroMode);
            Show();
        } else {
            Apply();
        }
        return true;
    }
    if (type == "killfocus") {
        // The key field is not typed in: a key pressed there is captured.
        if (name != "keyset_keyboard_text_edit") {
            Collect();
            Apply();
        }
        return true;
    }
    if (type == "selectchanged") {
        // Only the five modifier buttons act; any other selectchanged is taken and ignored.
        for (int i = 0; i < 5; ++i)
            if (modifiers_[i] && name == modifiers_[i]->objectName()) {
                Collect();
                model_.OnModifierSelected(i);
                Show();
                return true;
            }
        return true;
    }
    if (type == "click") {
        if (name == "key_butt_keysave") {
            Collect();
            Apply();
        } else if (name == "key_butt_keydefalut") {
            model_.OnDefaultClicked();
            Show();
        } else if (name == "key_butt_keycancel") {
            model_.OnCancelClicked();
            Show();
        } else if (name == "key_butt_prosave") {
            emit saveToDeviceRequested();
        }
        return true;
    }
    return true;  // the editor's control; nothing to do for this notification
}

bool CKeySetControlUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == keyField_) {
        // Focus on the key field turns capture on and losing focus turns it off; the event still
        // goes on to the field.
        if (event->type() == QEvent::FocusIn)
            emit captureRequested(true);
        else if (event->type() == QEvent::FocusOut)
            emit captureRequested(false);
    }
    return QWidget::eventFilter(watched, event);
}

void CKeySetControlUI::Show() {
    const KeyEditorControls& c = model_.Controls();
    if (panel_)
        panel_->setVisible(c.panelVisible);
    // Looked up on each Show; shown exactly while the panel is hidden.
    if (auto* hint = Find<QWidget>(content_, "keyset_hint"))
        hint->setVisible(!c.panelVisible);
    if (function_) {
        QSignalBlocker block(function_);
        // A type whose data no item holds gives -1, clearing the function list.
        function_->setCurrentIndex(
            function_->findData(QString::fromLatin1(FunctionTypeUserData(c.functionType))));
    }
    // An out-of-range page is ignored, so the current page stays shown.
    if (pages_ && c.tabPage >= 0 && c.tabPage < pages_->count())
        pages_->setCurrentIndex(c.tabPage);
    Select(mouseButton_, c.mouseButton);
    Select(tiltDirection_, c.tiltDirection);
    SetField(tiltCount_, c.tiltCount);
    SetField(tiltDelay_, c.tiltDelay);
    SetField(tiltSpeed_, c.tiltSpeed);
    Select(wheelDirection_, c.wheelDirection);
    SetField(wheelCount_, c.wheelCount);
    SetField(wheelDelay_, c.wheelDelay);
    SetField(wheelSpeed_, c.wheelSpeed);
    Select(dpi_, c.dpi);
    SetField(fireInterval_, c.fireInterval);
    SetField(fireCount_, c.fireCount);
    SetField(keyField_, c.keyText);
    for (int i = 0; i < 5; ++i) {
        QAbstractButton* b = modifiers_[i];
        if (!b)
            continue;
        QSignalBlocker block(b);
        // Options of one group: none selected needs the group's rule off a moment.
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        // modifierOption -1 leaves all five unchecked; 2 checks only the third.
        b->setChecked(i == c.modifierOption);
        b->setAutoExclusive(exclusive);
    }
    Select(media_, c.media);
    Select(system_, c.system);
    Select(macro_, c.macro);
    Select(macroMode_, c.macroMode);
    if (repeatPanel_)
        repeatPanel_->setVisible(c.repeatPanelVisible);
    SetField(repeatCount_, c.repeatCount);
    Select(gun_, c.gun);
    Select(combination_, c.combination);
    for (QAbstractButton* b : {save_, cancel_, proSave_})
        if (b)
            b->setEnabled(c.buttonsEnabled);
}

void CKeySetControlUI::Collect() {
    KeyEditorControls& c = model_.Controls();
    // With no selection, the previous function type is kept.
    if (function_ && function_->currentIndex() >= 0)
        c.functionType =
            FunctionTypeFromUserData(function_->currentData().toString().toLatin1().constData());
    c.mouseButton = Selected(mouseButton_, c.mouseButton);
    c.tiltDirection = Selected(tiltDirection_, c.tiltDirection);
    ReadField(tiltCount_, c.tiltCount);
    ReadField(tiltDelay_, c.tiltDelay);
    ReadField(tiltSpeed_, c.tiltSpeed);
    c.wheelDirection = Selected(wheelDirection_, c.wheelDirection);
    ReadField(wheelCount_, c.wheelCount);
    ReadField(wheelDelay_, c.wheelDelay);
    ReadField(wheelSpeed_, c.wheelSpeed);
    c.dpi = Selected(dpi_, c.dpi);
    ReadField(fireInterval_, c.fireInterval);
    ReadField(fireCount_, c.fireCount);
    ReadField(keyField_, c.keyText);
    // Read only when the first or second button exists. Then no checked button gives -1, and
    // several checked give the highest index.
    if (modifiers_[0] || modifiers_[1]) {
        c.modifierOption = -1;
        for (int i = 0; i < 5; ++i)
            if (modifiers_[i] && modifiers_[i]->isChecked())
                c.modifierOption = i;
    }
    c.media = Selected(media_, c.media);
    c.system = Selected(system_, c.system);
    c.macro = Selected(macro_, c.macro);
    c.macroMode = Selected(macroMode_, c.macroMode);
    ReadField(repeatCount_, c.repeatCount);
    c.gun = Selected(gun_, c.gun);
    c.combination = Selected(combination_, c.combination);
}
