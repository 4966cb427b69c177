/*
 * Edits the macros of a folder through the macro model model_. The panel finds its controls in a
 * loaded layout by object name and lists the macros and the selected macro's action rows. It turns
 * the page's click notifications, the action list's right-click menu, and key and mouse input
 * during a recording into model edits. Edits that change rows usually rebuild the row widgets and
 * save at once, some also emitting writeToDeviceRequested; failures reach the page as
 * messageRequested with a language id. The constructor binds and builds the menu; SetFolder then
 * loads the macros to show.
 */
#include "editors/macro_control.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <chrono>

#include "profiles/json_file_util.h"

namespace {

// A null root or no match gives null.
template <class T>
T* Find(QWidget* root, const char* name) {
    return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The action menu: item name and language id; a null name starts a submenu
// (its title's id), an empty name ends it.
struct MenuItem {
    const char* name;
    const char* id;
};

// Read in order by BuildMenu: a submenu entry redirects later items into it until the next empty
// entry, so submenus sit one level under the top menu.
constexpr MenuItem kMenuItems[] = {
    {nullptr, "macro_menu_record_before"},
    {"redio_previous_record_time", "macro_menu_record_time"},
    {"redio_previous_constant_time", "macro_menu_constant_time"},
    {"redio_previous_ignore_time", "macro_menu_ignore_time"},
    {"", ""},
    {nullptr, "macro_menu_record_after"},
    {"redio_later_record_time", "macro_menu_record_time"},
    {"redio_later_constant_time", "macro_menu_constant_time"},
    {"redio_later_ignore_time", "macro_menu_ignore_time"},
    {"", ""},
    {"macro_action_edit", "macro_menu_change_action"},
    {nullptr, "macro_menu_insert_mouse"},
    {"left_down", "macro_menu_left_down"},
    {"left_up", "macro_menu_left_up"},
    {"left_click", "macro_menu_left_click"},
    {"middle_down", "macro_menu_middle_down"},
    {"middle_up", "macro_menu_middle_up"},
    {"middle_click", "macro_menu_middle_click"},
    {"right_down", "macro_menu_right_down"},
    {"right_up", "macro_menu_right_up"},
    {"right_click", "macro_menu_right_click"},
    {"forward_down", "macro_menu_forward_down"},
    {"forward_up", "macro_menu_forward_up"},
    {"forward_click", "macro_menu_forward_click"},
    {"back_down", "macro_menu_back_down"},
    {"back_up", "macro_menu_back_up"},
    {"back_click", "macro_menu_back_click"},
    {"", ""},
};

// The recording items: timing (0: measured unless the constant option is
// on) and mode.
struct RecordItem {
    const char* name;
    int timing;
    MacroRecordMode mode;
};

// Matched by name in HandleMenu; a timing of 0 takes RecordedTiming(), any other value is cast to
// MacroTiming as it stands.
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", 0, MacroRecordMode::kBefore},
    {"redio_previous_constant_time", 2, MacroRecordMode::kBefore},
    {"redio_previous_ignore_time", 3, MacroRecordMode::kBefore},
    {"redio_later_record_time", 0, MacroRecordMode::kAfter},
    {"redio_later_constant_time", 2, MacroRecordMode::kAfter},
    {"redio_later_ignore_time", 3, MacroRecordMode::kAfter},
    {"macro_action_edit", 3, MacroRecordMode::kSingle},
};

struct ButtonWord {
    const char* word;
    MacroMouseButton button;
};

// A menu item name is one of these words plus "_down", "_up" or "_click"; the word picks the
// button.
constexpr ButtonWord kButtonWords[] = {
    {"left", MacroMouseButton::kLeft},   {"middle", MacroMouseButton::kMiddle},
    {"right", MacroMouseButton::kRight}, {"forward", MacroMouseButton::kForward},
    {"back", MacroMouseButton::kBack},
};

struct MoveButton {
    const char* button;
    const char* field;
    MacroMoveDirection direction;
};

// Each move button inserts a move in its direction by the distance typed into its paired field.
constexpr MoveButton kMoveButtons[] = {
    {"macro_inset_moveleftkey_btn", "mouse_x_left_edit", MacroMoveDirection::kLeft},
    {"macro_inset_moverightkey_btn", "mouse_x_right_edit", MacroMoveDirection::kRight},
    {"macro_inset_moveupkey_btn", "mouse_y_up_edit", MacroMoveDirection::kUp},
    {"macro_inset_movedownkey_btn", "mouse_y_down_edit", MacroMoveDirection::kDown},
};

// Used both for each row widget's fixed height and for its list item's size hint.
constexpr int kRowHeight = 30;
constexpr int kRowSpacing = 4;
constexpr int kDelayHeight = 25;
// Matches the six-digit validators on the fixed time field and on each row's delay field.
constexpr int kDelayDigits = 6;

// Tags a widget with a style role name in skinRole.
void SetRole(QWidget* w, const std::string& style) {
    w->setProperty("skinRole", QString::fromStdString(style));
}

}  // namespace

// Reparents content into the panel and binds at once; controls the content lacks stay null and are
// skipped where used.
CMacroControlUI::CMacroControlUI(QWidget* content, TextLookup text, QWidget* parent)
    : QWidget(parent), content_(content), text_(std::move(text)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_) {
        content_->setParent(this);
        layout->addWidget(content_);
    }
    Bind();
}

// Without a lookup the id itself is shown.
QString CMacroControlUI::Text(const QString& id) const {
    return text_ ? text_(id) : id;
}

// Milliseconds for recording: clock_ when set, otherwise the steady clock, which does not jump
// with wall-clock changes.
uint64_t CMacroControlUI::Now() const {
    if (clock_)
        return clock_();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void CMacroControlUI::Bind() {
    nameTab_ = Find<QWidget>(content_, "macro_name_tab");
    names_ = Find<QListWidget>(content_, "macro_name_list");
    actions_ = Find<QListWidget>(content_, "macro_action_list");
    newName_ = Find<QLineEdit>(content_, "macro_edit_macroname");
    fixedTime_ = Find<QLineEdit>(content_, "macro_fixed_time_edit");
    constantOption_ = Find<QCheckBox>(content_, "macro_check_time");
    actionLayout_ = Find<QWidget>(content_, "macro_action_layout");
    moveLayout_ = Find<QWidget>(content_, "mouse_move_layout");
    actionEdit_ = Find<QWidget>(content_, "macro_tab_macroaction_edit");
    delayEdit_ = Find<QWidget>(content_, "macro_tab_macrodelay_edit");
    start_ = Find<QAbstractButton>(content_, "macro_btn_starredio");
    stop_ = Find<QAbstractButton>(content_, "macro_btn_stopredio");
    exportButton_ = Find<QAbstractButton>(content_, "macro_btn_export");
    deleteButton_ = Find<QAbstractButton>(content_, "macro_btn_name_sub");
    renameButton_ = Find<QAbstractButton>(content_, "macro_btn_name_edit");
    // The fixed time field takes at most six digits.
    if (fixedTime_) {
        fixedTime_->setMaxLength(kDelayDigits);
        fixedTime_->setValidator(
            new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), fixedTime_));
    }
    for (const MoveButton& m : kMoveButtons)
        if (auto* field = Find<QLineEdit>(content_, m.field))
            field->setValidator(
                new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), field));
    if (names_)
        connect(names_, &QListWidget::currentRowChanged, this, [this](int row) {
            // While recording, a change of macro selection is ignored, so the model and the shown
            // rows keep the macro they had.
            if (!model_.Recording()) {
                model_.SelectMacro(row);
                ShowRows();
                ShowState();
            }
        });
    if (actions_) {
        // The action list's selection is mirrored into the model; its viewport gets the event
        // filter for the right-click menu.
        connect(actions_, &QListWidget::currentRowChanged, this,
                [this](int row) { model_.SelectRow(row); });
        actions_->viewport()->installEventFilter(this);
    }
    // Stop stays hidden until ShowRecordingLook shows it.
    if (stop_)
        stop_->hide();
    BuildMenu();
    ShowState();
}

void CMacroControlUI::BuildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName("macro_action_menu");
    QMenu* into = menu_;
    for (const MenuItem& item : kMenuItems) {
        if (!item.name) {
            into = menu_->addMenu(Text(item.id));
            // Titles and texts keep their language id for Retranslate.
            into->setProperty("langId", item.id);
        } else if (!*item.name) {
            into = menu_;
        } else {
            QAction* action = into->addAction(Text(item.id));
            action->setObjectName(item.name);
            action->setProperty("langId", item.id);
            const QString name = item.name;
            // The item name is captured by value; HandleMenu matches it against the record items
            // and the button words.
            connect(action, &QAction::triggered, this, [this, name] { HandleMenu(name); });
        }
    }
}

void CMacroControlUI::Retranslate() {
    // Texts come from the stored langId; actions without one, such as a submenu's own action, are
    // left. Rows are rebuilt because their labels take text only when made.
    for (QMenu* m : menu_->findChildren<QMenu*>())
        m->setTitle(Text(m->property("langId").toString()));
    for (QAction* a : menu_->findChildren<QAction*>())
        if (a->property("langId").isValid())
            a->setText(Text(a->property("langId").toString()));
    ShowRows();
}

void CMacroControlUI::SetFolder(const std::string& folder) {
    model_.SetFolder(folder);
    ShowNames();
    ShowRows();
    ShowState();
}

void CMacroControlUI::Refresh() {
    // Skipped during a recording so the library is not reloaded under it.
    if (model_.Recording())
        return;
    const int before = model_.SelectedMacro();
    model_.ReloadLibrary();
    ShowNames();
    // Rows are rebuilt only when the selected index moved, so a reload that keeps the selection
    // leaves the rows and their fields as they are.
    if (model_.SelectedMacro() != before)
        ShowRows();
    ShowState();
}

void CMacroControlUI::ShowAfterDelete() {
    model_.AfterDelete();
    ShowNames();
    ShowRows();
    ShowState();
}

// ---- showing the model ----

void CMacroControlUI::ShowNames() {
    if (!names_)
        return;
    // Blocked so clearing and reselecting does not call SelectMacro through currentRowChanged.
    const QSignalBlocker block(names_);
    names_->clear();
    for (size_t i = 0; i < model_.Macros().size(); ++i) {
        const QString name = QString::fromStdString(model_.Macros()[i].name);
        auto* item = new QListWidgetItem(name, names_);
        item->setToolTip(name);
        // Each item keeps the macro's guid under Qt::UserRole.
        item->setData(Qt::UserRole, QString::fromStdString(model_.Macros()[i].guid));
    }
    names_->setCurrentRow(model_.SelectedMacro());
}

QWidget* CMacroControlUI::MakeRow(const MacroAction& action, int row) {
    // The event decides the row's look; name label, action label and delay field share the row in
    // proportions 2:1:1.
    const MacroRowLook look = LookOfEvent(action.event);
    auto* w = new QWidget;
    w->setObjectName("macro_action");
    w->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(kRowSpacing);
    auto* name =
        new QLabel(look.nameId.empty() ? QString() : Text(QString::fromStdString(look.nameId)), w);
    SetRole(name, look.nameStyle);
    // The language ids go with the labels, so that a new language reaches them.
    if (!look.nameId.empty())
        name->setProperty("langId", QString::fromStdString(look.nameId));
    auto* act = new QLabel(w);
    SetRole(act, look.actionStyle);
    // Direction rows show a translated down or up with its langId; other rows show the action text
    // as given.
    if (look.showsDirection) {
        const char* id = look.down ? "macro_action_down" : "macro_action_up";
        act->setText(Text(id));
        act->setProperty("langId", id);
    } else
        act->setText(QString::fromStdString(look.actionText));
    auto* delay = new QLineEdit(QString::fromStdString(action.delay), w);
    delay->setObjectName("macro_delay");
    SetRole(delay, "macro_label_text_style");
    delay->setFixedHeight(kDelayHeight);
    delay->setMaxLength(kDelayDigits);
    delay->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), delay));
    // The row index on the field lets OnDelayEdited find the action it edits.
    delay->setProperty("row", row);
    delay->setMaximumWidth(80);
    connect(delay, &QLineEdit::editingFinished, this, [this, delay] { OnDelayEdited(delay); });
    layout->addWidget(name, 2);
    layout->addWidget(act, 1);
    layout->addWidget(delay, 1);
    // The row's user data: the styled text of its event object.
    w->setProperty("event", QString::fromStdString(CJsonFileUtil::StyledText(action.event)));
    return w;
}

void CMacroControlUI::ShowRows() {
    if (!actions_)
        return;
    // Blocked so clearing and refilling does not push row changes into model_.SelectRow.
    const QSignalBlocker block(actions_);
    actions_->clear();
    const std::vector<MacroAction>& rows = model_.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QListWidgetItem(actions_);
        item->setSizeHint(QSize(0, kRowHeight));
        actions_->setItemWidget(item, MakeRow(rows[i], static_cast<int>(i)));
    }
    // The model's selected row is restored and scrolled into view.
    actions_->setCurrentRow(model_.SelectedRow());
    if (QListWidgetItem* current = actions_->currentItem())
        actions_->scrollToItem(current);
}

// The delay fields after a save, in place (a field may be the one being left).
void CMacroControlUI::ShowDelays() {
    if (!actions_)
        return;
    const std::vector<MacroAction>& rows = model_.Rows();
    // Walks only rows present in both the list and the model; each delay is set with signals
    // blocked and each event property refreshed.
    for (int i = 0; i < actions_->count() && static_cast<size_t>(i) < rows.size(); ++i) {
        QWidget* row = actions_->itemWidget(actions_->item(i));
        if (auto* edit = row ? row->findChild<QLineEdit*>("macro_delay") : nullptr) {
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(rows[static_cast<size_t>(i)].delay));
        }
        if (row)
            row->setProperty("event", QString::fromStdString(CJsonFileUtil::StyledText(
                                          rows[static_cast<size_t>(i)].event)));
    }
}

void CMacroControlUI::ShowState() {
    // The tool panels and the export, delete and rename buttons follow ToolsEnabled.
    const bool tools = model_.ToolsEnabled();
    for (QWidget* w : {actionLayout_, moveLayout_, static_cast<QWidget*>(exportButton_),
                       static_cast<QWidget*>(deleteButton_), static_cast<QWidget*>(renameButton_)})
        if (w)
            w->setEnabled(tools);
}

void CMacroControlUI::ShowRecordingLook(bool on) {
    // While recording, the name tab and action list ignore the mouse, the action and delay editors
    // are disabled, and Stop replaces Start.
    for (QWidget* w : {nameTab_, static_cast<QWidget*>(actions_)})
        if (w)
            w->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    for (QWidget* w : {actionEdit_, delayEdit_})
        if (w)
            w->setEnabled(!on);
    if (start_)
        start_->setVisible(!on);
    if (stop_)
        stop_->setVisible(on);
}

// ---- the user's actions ----

bool CMacroControlUI::HandleNotify(const QString& type, const QString& name) {
    // Only clicks are handled; every other type is left to the page.
    if (type != "click")
        return false;
    if (name == "macro_btn_name_add") {
        Create();
    } else if (name == "macro_btn_name_sub") {
        // Deleting a macro is asked of the page with the selected index.
        if (model_.SelectedMacro() >= 0)
            emit deleteRequested(model_.SelectedMacro());
    } else if (name == "macro_btn_name_edit") {
        Rename();
    } else if (name == "macro_btn_export") {
        Export();
    } else if (name == "macro_btn_import") {
        Import();
    } else if (name == "macro_btn_save") {
        SaveRows();
    } else if (name == "macro_btn_cancel") {
        // Cancel drops unsaved edits by reloading and redrawing, without saving.
        model_.Reload();
        ShowRows();
    } else if (name == "macro_btn_up") {
        SaveAfterEdit(model_.MoveUp());
    } else if (name == "macro_btn_down") {
        SaveAfterEdit(model_.MoveDown());
    } else if (name == "macro_btn_uptop") {
        SaveAfterEdit(model_.MoveToTop());
    } else if (name == "macro_btn_downbottom") {
        SaveAfterEdit(model_.MoveToBottom());
    } else if (name == "macro_btn_delete" || name == "macro_btn_deleteall") {
        // A failed single delete ends here; delete-all always redraws, saves and asks for a device
        // write.
        if (name == "macro_btn_delete" && !model_.DeleteSelectedRow())
            return true;
        if (name == "macro_btn_deleteall")
            model_.DeleteAllRows();
        ShowRows();
        SaveRows();
        emit writeToDeviceRequested();
    } else if (name == "macro_btn_starredio") {
        // Start uses the constant option's timing and appends.
        if (!model_.Recording())
            StartRecording(RecordedTiming(), MacroRecordMode::kAppend);
    } else if (name == "macro_btn_stopredio") {
        StopRecording();
    } else {
        for (const MoveButton& m : kMoveButtons) {
            if (name != m.button)
                continue;
            auto* field = Find<QLineEdit>(content_, m.field);
            // The fixed time text is handed to the model before each insert.
            if (fixedTime_)
                model_.SetConstantDelayText(fixedTime_->text().toStdString());
            // A missing distance field inserts with "0".
            SaveAfterEdit(
                model_.InsertMove(m.direction, field ? field->text().toStdString() : "0"));
            return true;
        }
        return false;
    }
    return true;
}

bool CMacroControlUI::HandleMenu(const QString& name) {
    // The menu does nothing while recording or with no macro selected.
    if (model_.Recording() || model_.SelectedMacro() < 0)
        return false;
    for (const RecordItem& r : kRecordItems) {
        if (name != r.name)
            continue;
        StartRecording(r.timing == 0 ? RecordedTiming() : static_cast<MacroTiming>(r.timing),
                       r.mode);
        return true;
    }
    for (const ButtonWord& b : kButtonWords) {
        const QString word = QString::fromLatin1(b.word);
        // Example: "left_click" gives word left and rest click, which inserts a click of the left
        // button; an unknown rest returns false.
        if (!name.startsWith(word + "_"))
            continue;
        const QString what = name.mid(word.size() + 1);
        if (fixedTime_)
            model_.SetConstantDelayText(fixedTime_->text().toStdString());
        if (what == "down" || what == "up")
            SaveAfterEdit(model_.InsertMouseButton(b.button, what == "down"));
        else if (what == "click")
            SaveAfterEdit(model_.InsertClick(b.button));
        else
            return false;
        return true;
    }
    return false;
}

MacroTiming CMacroControlUI::RecordedTiming() const {
    // Constant when the option box exists and is checked; measured otherwise.
    return constantOption_ && constantOption_->isChecked() ? MacroTiming::kConstant
                                                           : MacroTiming::kMeasured;
}

void CMacroControlUI::StartRecording(MacroTiming timing, MacroRecordMode mode) {
    if (model_.SelectedMacro() < 0)
        return;
    // The fixed time text reaches the model before recording starts; with constant timing, if the
    // model's text then differs, the field shows the model's text with the cursor at its end.
    if (fixedTime_) {
        model_.SetConstantDelayText(fixedTime_->text().toStdString());
        model_.StartRecording(timing, mode, Now());
        if (timing == MacroTiming::kConstant &&
            fixedTime_->text() != QString::fromStdString(model_.ConstantDelayText())) {
            fixedTime_->setText(QString::fromStdString(model_.ConstantDelayText()));
            fixedTime_->setCursorPosition(static_cast<int>(fixedTime_->text().size()));
        }
    } else {
        model_.StartRecording(timing, mode, Now());
    }
    // The recording look is shown before the page is told.
    ShowRecordingLook(true);
    emit recordingChanged(true);
}

void CMacroControlUI::StopRecording() {
    // Stopping saves the rows and asks for a device write.
    if (!model_.Recording())
        return;
    model_.StopRecording();
    ShowRecordingLook(false);
    emit recordingChanged(false);
    SaveRows();
    emit writeToDeviceRequested();
}

void CMacroControlUI::OnKey(uint8_t scanCode, uint32_t flags, bool pressed) {
    // Bit 0 of flags is passed to RecordKey; rows are redrawn only when the model took the key.
    if (model_.RecordKey(scanCode, (flags & 1) != 0, pressed, Now()))
        ShowRows();
}

void CMacroControlUI::OnMouseButton(uint8_t button, bool pressed, QWidget* under) {
    if (!model_.Recording())
        return;
    // The click that stops the recording is not part of it.
    if (button == static_cast<uint8_t>(MacroMouseButton::kLeft) && stop_ && under &&
        (under == stop_ || stop_->isAncestorOf(under)))
        return;
    // Only the single-bit values 0x01 to 0x10 are recorded; any other button value is dropped.
    switch (button) {
        case 0x01:
        case 0x02:
        case 0x04:
        case 0x08:
        case 0x10:
            break;
        default:
            return;
    }
    if (model_.RecordMouseButton(static_cast<MacroMouseButton>(button), pressed, Now()))
        ShowRows();
}

void CMacroControlUI::SaveRows() {
    // A positive result is a count shown with message_text_26; a negative one reports a write
    // failure only while a macro is selected. The delay fields then show the saved rows in place.
    const int r = model_.Save();
    if (r > 0)
        emit messageRequested(QStringLiteral("message_text_26"), r, true);
    else if (r < 0 && model_.SelectedMacro() >= 0)
        emit messageRequested(QStringLiteral("macro_write_failed"), 0, false);
    ShowDelays();
}

void CMacroControlUI::SaveAfterEdit(bool changed) {
    // An unchanged edit does nothing; otherwise rows are redrawn and saved.
    if (!changed)
        return;
    ShowRows();
    SaveRows();
}

void CMacroControlUI::OnDelayEdited(QLineEdit* edit) {
    const int row = edit->property("row").toInt();
    // A field of rows shown before (being replaced) is not this list's any more.
    QListWidgetItem* item = actions_ ? actions_->item(row) : nullptr;
    if (!item || actions_->itemWidget(item) != edit->parentWidget())
        return;
    // The typed delay goes to the model for that row and is saved; ShowDelays then shows the saved
    // text.
    model_.SetDelayText(row, edit->text().toStdString());
    SaveRows();
}

void CMacroControlUI::Create() {
    if (model_.Recording())
        return;
    // An empty result from CreateMacro means no macro was made.
    if (model_.CreateMacro().empty()) {
        emit messageRequested(QStringLiteral("message_text_33"), 0, false);
        return;
    }
    ShowNames();
    ShowRows();
    ShowState();
    emit macroNamesChanged();
}

void CMacroControlUI::Rename() {
    if (!newName_ || model_.SelectedMacro() < 0)
        return;
    // A blank name or no selection shows nothing; the name field is cleared only after a rename.
    switch (model_.RenameSelected(newName_->text().toStdString())) {
        case MacroRenameResult::kRenamed:
            newName_->clear();
            ShowNames();
            emit macroNamesChanged();
            break;
        case MacroRenameResult::kDuplicate:
            emit messageRequested(QStringLiteral("message_text_5"), 0, false);
            break;
        case MacroRenameResult::kWriteFailed:
            emit messageRequested(QStringLiteral("macro_write_failed"), 0, false);
            break;
        case MacroRenameResult::kBlank:
        case MacroRenameResult::kNoSelection:
            break;
    }
}

void CMacroControlUI::Import() {
    // chooseFile_ replaces the dialog when set, with true for saving; an empty path means
    // cancelled.
    const QString path = chooseFile_
                             ? chooseFile_(false)
                             : QFileDialog::getOpenFileName(this, {}, {}, "Macro Files(*.mac)");
    if (path.isEmpty())
        return;
    // Every result but kImported shows the same message as a failed create.
    if (model_.Import(path.toStdString()) != MacroImportResult::kImported) {
        emit messageRequested(QStringLiteral("message_text_33"), 0, false);
        return;
    }
    ShowNames();
    ShowRows();
    ShowState();
    emit macroNamesChanged();
}

void CMacroControlUI::Export() {
    if (model_.SelectedMacro() < 0)
        return;
    QString path = chooseFile_ ? chooseFile_(true)
                               : QFileDialog::getSaveFileName(this, {}, {}, "Macro Files(*.mac)");
    if (path.isEmpty())
        return;
    // Example: "macro" becomes "macro.mac"; "a.MAC" stays as it is.
    if (!path.endsWith(".mac", Qt::CaseInsensitive))
        path += ".mac";
    if (!model_.ExportSelected(path.toStdString()))
        emit messageRequested(QStringLiteral("macro_write_failed"), 0, false);
}

bool CMacroControlUI::eventFilter(QObject* watched, QEvent* event) {
    // A right click on an action row opens the action menu at the cursor.
    if (actions_ && watched == actions_->viewport() && event->type() == QEvent::ContextMenu &&
        !model_.Recording()) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // A right click off every row is passed on; one on a row selects it first, so the menu
        // acts on that row.
        if (QListWidgetItem* item = actions_->itemAt(e->pos())) {
            actions_->setCurrentItem(item);
            menu_->popup(e->globalPos());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
