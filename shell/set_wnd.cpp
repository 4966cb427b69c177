/*
 * Runs the settings dialog, whose content is loaded from setwnd.ui or else is an empty widget. It
 * fills the language box, builds one widget per update-list row and shows the window-wide status.
 * All row and status state lives in list_. Every public change goes to the list first, then
 * ShowRow and ShowStatus redraw from it. Clicks arrive as notifications through pump_ and leave as
 * signals for the main window. Closing is held back while the list forbids it, unless closing_ was
 * set by a window button or the owner.
 */
#include "shell/set_wnd.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "hook/key_capture.h"
#include "link/debug_trace.h"
#include "shell/language.h"
#include "shell/skin.h"
#include "shell/system_capture.h"

CSetWnd::CSetWnd(QWidget* owner, std::vector<UpdateTarget> targets,
                 const std::string& lastCheckPath, std::string today)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      list_(std::move(targets), ReadOrCreateLastCheck(lastCheckPath, today, &lastCheckWrite_)),
      lastCheckPath_(lastCheckPath),
      today_(std::move(today)) {
    setObjectName("SetWnd");
    setWindowTitle("SetWnd");
    if (lastCheckWrite_ != 0)
        DebugTrace("updatetime.config not written: " + std::to_string(lastCheckWrite_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = LoadLayout("setwnd.ui", this);
    // The empty fallback has a layout, so later lookups just find no controls and the window still
    // opens.
    if (!content_) {
        content_ = new QWidget(this);
        new QVBoxLayout(content_);
    }
    layout->addWidget(content_);
    resize(kWidth, kHeight);
    languages_ = FindControl<QComboBox>(content_, "Language_combox_info");
    tabs_ = FindControl<QStackedWidget>(content_, "get_update_tab_layout");
    if (languages_) {
        // Signals are blocked while the box is filled, so no language choice is reported.
        const QSignalBlocker block(languages_);
        for (const LanguageEntry& e : AppLanguage().Table())
            languages_->addItem(AppLanguage().Text(e.text));
        languages_->setCurrentIndex(AppLanguage().CurrentIndex());
    }
    ShowSystemCapture();
    AppLanguage().Translate(content_);
    pump_.Attach(content_);
    connect(&pump_, &NotifyPump::notify, this, &CSetWnd::Notify);
    // No update program is attached here: the rows cannot be chosen for one.
    if (auto* update = FindControl<QWidget>(content_, "update_fw_and_ap"))
        update->hide();
    BuildRows();
    // The list is built; nothing has told of newer versions yet.
    SetStatus(kWindowStatusNoInformation);
    ShowWindowButtons();
    if (languages_)
        languages_->setFocus(Qt::OtherFocusReason);
}

QWidget* CSetWnd::RowWidget(size_t row) const {
    return row < rows_.size() ? rows_[row] : nullptr;
}

void CSetWnd::BuildRows() {
    auto* list = FindControl<QWidget>(content_, "device_update_list_info");
    auto* box = list ? qobject_cast<QBoxLayout*>(list->layout()) : nullptr;
    // rows_ gets exactly one entry per list row, null when its layout failed, so row indices stay
    // aligned with list_.
    for (size_t i = 0; i < list_.Rows().size(); ++i) {
        QWidget* row = LoadLayout("device_update_list_item.ui", list);
        if (!row) {
            rows_.push_back(nullptr);
            continue;
        }
        row->setProperty("updateRow", static_cast<int>(i));
        // The new version keeps its column when there is none.
        if (auto* newer = FindControl<QWidget>(row, "updateRev")) {
            QSizePolicy policy = newer->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            newer->setSizePolicy(policy);
        }
        // With an empty layout, count() - 1 is -1, and insertWidget then appends.
        if (box)
            box->insertWidget(box->count() - 1, row);  // before the trailing stretch
        AppLanguage().Translate(row);
        if (auto* check = FindControl<QCheckBox>(row, "check_name_select"))
            connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
                list_.SetChecked(i, on);
                if (auto* update = FindControl<QWidget>(content_, "update_fw_and_ap"))
                    update->setEnabled(list_.AnyChecked());
            });
        rows_.push_back(row);
        // ShowRow runs after the push, so RowWidget(i) finds the new widget.
        ShowRow(i);
    }
}

void CSetWnd::ShowRow(size_t i) {
    QWidget* row = RowWidget(i);
    // Both bounds are checked, because a failed row layout leaves a null entry.
    if (!row || i >= list_.Rows().size())
        return;
    const UpdateTarget& t = list_.Rows()[i];
    const RowStatusLook* look = LookOfRowStatus(t.status);
    row->setProperty("userData", QString::fromStdString(t.package));
    row->setToolTip(QString::fromStdString(t.information));
    if (auto* check = FindControl<QCheckBox>(row, "check_name_select")) {
        // The blocker keeps setChecked from calling back into list_.SetChecked.
        const QSignalBlocker block(check);
        check->setText(QString::fromStdString(t.shownName));
        check->setChecked(t.checked);
        // Rows are chosen only for an update program, and none is attached.
        check->setEnabled(false);
    }
    if (auto* installed = FindControl<QLabel>(row, "OldRev"))
        installed->setText(QString::fromStdString(InstalledVersionText(t)));
    if (auto* newer = FindControl<QLabel>(row, "updateRev")) {
        newer->setText(QString::fromStdString(t.newVersion));
        newer->setVisible(!t.newVersion.empty());
    }
    // A status without a look keeps the previous text.
    if (auto* text = FindControl<QLabel>(row, "update_status_text"); text && look) {
        text->setProperty("langId", look->textId);
        text->setText(Tr(look->textId));
    }
    const bool progress = look && look->progress;
    if (auto* bar = FindControl<QProgressBar>(row, "update_status_ing")) {
        bar->setValue(t.progress);
        bar->setVisible(progress);
    }
    if (auto* value = FindControl<QLabel>(row, "update_progress_value")) {
        // A progress of 42 shows as "42%".
        value->setText(QString("%1%2").arg(t.progress).arg("%"));
        value->setVisible(progress);
    }
    if (auto* done = FindControl<QWidget>(row, "update_status_ok"))
        done->setVisible(t.doneMark);
}

void CSetWnd::SetStatus(int status) {
    // The badge signal fires only when the list reports the change.
    if (list_.SetStatus(status))
        emit updateBadgeCleared();
    ShowStatus();
}

void CSetWnd::ShowStatus() {
    const WindowStatusLook* look = LookOfWindowStatus(list_.Status());
    // An unknown status leaves the display as it was.
    if (!look)
        return;
    if (auto* ring = FindControl<QWidget>(content_, "update_status_ring"))
        ring->setVisible(look->ring);
    if (auto* image = FindControl<QWidget>(content_, "update_status_image"))
        image->setVisible(!look->ring);
    if (auto* text = FindControl<QLabel>(content_, "Update_Status_text")) {
        QString shown = Tr(look->textId);
        // Statuses with a date append the last-check date directly after the translated text.
        if (look->withDate)
            shown += QString::fromStdString(list_.LastCheck());
        text->setText(shown);
    }
}

void CSetWnd::SetInstalledFirmware(size_t row, uint16_t version) {
    const auto& rows = list_.Rows();
    // Rows of kind 0 and unchanged versions are skipped, so nothing is stored or redrawn for them.
    if (row >= rows.size() || rows[row].kind == 0 || rows[row].installed == version)
        return;
    list_.SetInstalledFirmware(row, version);
    ShowRow(row);
}

void CSetWnd::TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows) {
    const int before = list_.Status();
    // A return of 0 means no row here was concerned, so the file is not written and nothing is
    // redrawn.
    if (list_.TakeUpdateInformation(rows, today_) == 0)
        return;  // about nothing shown here
    // A failed write is only traced; the new date still shows.
    const int write = WriteLastCheck(lastCheckPath_, list_.LastCheck());
    if (write != 0)
        DebugTrace("updatetime.config not written: " + std::to_string(write));
    for (size_t i = 0; i < rows_.size(); ++i)
        ShowRow(i);
    // The badge is cleared only on the change into the latest status, not when it was already
    // there.
    if (list_.Status() == kWindowStatusLatest && before != kWindowStatusLatest)
        emit updateBadgeCleared();
    ShowStatus();
}

void CSetWnd::TakeNotice(int notice, long value) {
    const int before = list_.Status();
    list_.TakeNotice(notice, value);
    for (size_t i = 0; i < rows_.size(); ++i)
        ShowRow(i);
    // As with update information, only the change into the latest status clears the badge.
    if (list_.Status() == kWindowStatusLatest && before != kWindowStatusLatest)
        emit updateBadgeCleared();
    ShowStatus();
}

void CSetWnd::SetRowStatus(size_t row, int status) {
    // A row is redrawn only when the list accepts the new status.
    if (list_.SetRowStatus(row, status))
        ShowRow(row);
}

void CSetWnd::LanguageChanged() {
    AppLanguage().Translate(content_);
    if (languages_) {
        const QSignalBlocker block(languages_);
        const auto& table = AppLanguage().Table();
        // Only items present in both the box and the table are renamed.
        for (int i = 0; i < languages_->count() && i < table.size(); ++i)
            languages_->setItemText(i, AppLanguage().Text(table[i].text));
        languages_->setCurrentIndex(AppLanguage().CurrentIndex());
    }
    for (size_t i = 0; i < rows_.size(); ++i)
        ShowRow(i);
    ShowStatus();  // the date follows the new text
    update();
}

// The base handler runs first. Language changes retranslate everything, and state changes swap the
// maximize and restore buttons.
void CSetWnd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        LanguageChanged();
    else if (event->type() == QEvent::WindowStateChange)
        ShowWindowButtons();
}

void CSetWnd::ShowWindowButtons() {
    // Exactly one of maxbtn and restorebtn is visible, according to the maximized state.
    const bool zoomed = isMaximized();
    if (auto* b = FindControl<QWidget>(content_, "maxbtn"))
        b->setVisible(!zoomed);
    if (auto* b = FindControl<QWidget>(content_, "restorebtn"))
        b->setVisible(zoomed);
}

// The choice as stored, and whether this account may read the input
// devices at all (turning it off stays possible either way).
void CSetWnd::ShowSystemCapture() {
    auto* check = FindControl<QAbstractButton>(content_, "system_capture_check");
    auto* note = FindControl<QLabel>(content_, "system_capture_note");
    if (!check || !note)
        return;
    const bool on = SystemCaptureChosen();
    const bool access = AppKeyCapture().SystemAccess();
    const QSignalBlocker block(check);
    check->setChecked(on);
    // The check stays enabled while on, even without access, so it can always be turned off.
    check->setEnabled(access || on);
    note->setProperty("langId",
                      access ? "setwnd_capture_access_text" : "setwnd_capture_noaccess_text");
    // The note's text is taken from the langId just set.
    note->setText(AppLanguage().Text(note->property("langId").toString()));
}

void CSetWnd::Notify(const Notification& n) {
    if (n.type == "click") {
        if (n.name == "closebtn" || n.name == "laterbtn") {
            // closing_ is set first, so the busy-row check in closeEvent and reject lets this
            // close through.
            closing_ = true;
            done(0);
        } else if (n.name == "minbtn") {
            showMinimized();
        } else if (n.name == "maxbtn") {
            showMaximized();
        } else if (n.name == "restorebtn") {
            showNormal();
        } else if (n.name == "set_in_update_wnd_btn") {
            if (auto* tip = FindControl<QWidget>(content_, "update_tishi_layout"))
                tip->hide();
            // Hiding the tip brings the window back to its default size.
            resize(kWidth, kHeight);
        } else if (n.name == "about_btn") {
            emit aboutRequested();
        } else if (n.name == "update_fw_and_ap") {
            if (tabs_)
                tabs_->setCurrentIndex(1);
        }
    } else if (n.type == "selectchanged" && n.name == "system_capture_check") {
        // The current check state is read back from the control itself.
        if (auto* check = FindControl<QAbstractButton>(content_, "system_capture_check"))
            emit systemCaptureChosen(check->isChecked());
    } else if (n.type == "itemselect" && n.name == "Language_combox_info" && languages_) {
        // The main window applies it (nothing when it is the language in use).
        emit languageChosen(languages_->currentIndex());
    }
}

// The window's own close request (the window manager, Escape) is refused
// while a row is busy; the close and later buttons always close.
void CSetWnd::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; the caller sees the close refused.
    if (!closing_ && !list_.CloseAllowed()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CSetWnd::reject() {
    // Returning without the base call keeps Escape from closing the dialog.
    if (!closing_ && !list_.CloseAllowed())
        return;
    QDialog::reject();
}
