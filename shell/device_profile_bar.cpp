/*
 * Shows and edits one device's profile list: a combo of names, a name editor and a popup menu of
 * actions. Each action is posted through the Poster to the device's queue. There, under the folder
 * lock, a fresh ProfileList is loaded from the files, the operation changes it, and the resulting
 * names and current index come back to the UI thread through RunOnUi. Finish then redraws the
 * list, shows any message and emits the signals that ask the page to apply or reset. Combo picks
 * wait on a timer before applyRequested, so quick changes apply once.
 */
#include "shell/device_profile_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstring>

#include "link/debug_trace.h"
#include "profiles/folder_lock.h"
#include "profiles/profile_list.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/skin.h"
#include "shell/ui_handoff.h"

namespace {
// Each pick restarts the wait, so picks at 0 ms and 300 ms lead to a single apply of the second
// one at 700 ms.
constexpr int kPickDelayMs = 400;
const char kProfileFilter[] = "Profile Files(*.json)";
}  // namespace

CDeviceProfileUI::CDeviceProfileUI(int kind, const std::string& folder,
                                   const std::string& defaultDocument, Poster post, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      folder_(folder),
      defaultDocument_(defaultDocument),
      post_(std::move(post)) {
    setObjectName("DeviceProfileItem_bar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fallback keeps content_ non-null, which SetReady and the control lookups rely on.
    content_ = LoadLayout("device_profile.ui", this);
    if (!content_)
        content_ = new QWidget(this);
    layout->addWidget(content_);
    AppLanguage().Translate(content_);
    menu_ = FindControl<QWidget>(content_, "profile_menu_layout");
    if (menu_) {
        // The menu opens over the page, below its button.
        menu_->setParent(this, Qt::Popup);
        menu_->hide();
    }
    pickTimer_.setSingleShot(true);
    // A negative index, such as a combo with no selection, applies nothing.
    connect(&pickTimer_, &QTimer::timeout, this, [this] {
        if (pickedIndex_ >= 0)
            emit applyRequested(pickedIndex_);
    });
}

void CDeviceProfileUI::Load() {
    // The empty operation only reads the files, so Finish shows names and current with no message
    // and no apply.
    Run([](ProfileList&, Outcome&) {});
}

// The operation runs on the device's queue over the list as the files hold it
// then; the bar shows the outcome on the UI thread.
void CDeviceProfileUI::Run(std::function<void(ProfileList&, Outcome&)> operation) {
    // The bar outlives the device work: the queues stop before the window goes.
    CDeviceProfileUI* bar = this;
    // Kind, folder and document are captured by value, so the queued work never reads the bar's
    // members off the UI thread; bar itself is only touched inside RunOnUi.
    const bool posted = post_([bar, operation = std::move(operation), kind = kind_,
                               folder = folder_, document = defaultDocument_] {
        const FolderLock lock(folder);  // the list and its documents change together
        ProfileList list;
        list.SetDeviceKind(kind);
        list.SetProfilePaths(folder, document);
        list.LoadProfileList();
        Outcome outcome;
        operation(list, outcome);
        outcome.names = list.Names();
        outcome.current = list.CurrentIndex();
        RunOnUi(bar, [bar, outcome] { bar->Finish(outcome); });
    });
    // Nothing runs then, and the bar keeps the list it last showed.
    if (!posted)
        DebugTrace("profile bar: the device's queue has stopped");
}

bool CDeviceProfileUI::event(QEvent* event) {
    // HandleUiCall consumes the events RunOnUi delivers; everything else goes to QWidget.
    return HandleUiCall(event) || QWidget::event(event);
}

// The list is redrawn and listShown emitted before any message window opens, so the message
// appears over the updated list.
void CDeviceProfileUI::Finish(const Outcome& outcome) {
    names_ = outcome.names;
    current_ = outcome.current;
    ShowList();
    emit listShown();
    ShowMessage(outcome.messageId, outcome.messageArg);
    if (outcome.reset)
        emit resetDone();
    if (outcome.apply && current_ >= 0)
        emit applyRequested(current_);
}

void CDeviceProfileUI::ShowList() {
    if (auto* combo = FindControl<QComboBox>(content_, "device_profile_combo")) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const std::string& name : names_)
            combo->addItem(QString::fromStdString(name));
        combo->setCurrentIndex(current_);
    }
    if (auto* edit = FindControl<QLineEdit>(content_, "device_profile_name_edit")) {
        const QSignalBlocker block(edit);
        // A current index out of range, such as -1 for an empty list, clears the editor.
        edit->setText(current_ >= 0 && current_ < int(names_.size())
                          ? QString::fromStdString(names_[static_cast<size_t>(current_)])
                          : QString());
    }
}

void CDeviceProfileUI::SetReady(bool ready) {
    content_->setEnabled(ready);
}

void CDeviceProfileUI::ShowMessage(const std::string& id, const QString& arg) {
    if (id.empty())
        return;
    // With no argument the id is passed as is; with one, the text is translated here so that arg
    // can fill its placeholder.
    if (arg.isEmpty())
        ShowMessageWindow(window(), {}, QString::fromStdString(id), 96, true, kMessageOk);
    else
        ShowMessageWindow(window(), {}, AppLanguage().Text(QString::fromStdString(id)).arg(arg), 96,
                          false, kMessageOk);
}

QString CDeviceProfileUI::ChooseFile(bool save, const QString& suggested) {
    // When set, fileChooser_ stands in for both file dialogs.
    if (fileChooser_)
        return fileChooser_(save, suggested);
    return save ? QFileDialog::getSaveFileName(window(), {}, suggested, kProfileFilter)
                : QFileDialog::getOpenFileName(window(), {}, {}, kProfileFilter);
}

void CDeviceProfileUI::ToggleMenu() {
    if (!menu_)
        return;
    if (menu_->isVisible()) {
        menu_->hide();
        return;
    }
    QWidget* button = FindControl<QWidget>(content_, "profile_fun_spread_btn");
    menu_->adjustSize();
    // adjustSize runs first so the width is final; the menu's right edge lines up with the
    // button's. For a 40 px button and a 160 px menu, x is -120 from the button's left, just below
    // it.
    if (button)
        menu_->move(
            button->mapToGlobal(QPoint(button->width() - menu_->width(), button->height())));
    menu_->show();
}

void CDeviceProfileUI::HideMenu() {
    if (menu_)
        menu_->hide();
}

bool CDeviceProfileUI::HandleNotify(const Notification& n) {
    const QString& name = n.name;
    if (n.type == "itemselect" && name == "device_profile_combo") {
        // A sender that is gone or is not a combo still consumes the notification.
        auto* combo = qobject_cast<QComboBox*>(n.sender.data());
        if (!combo)
            return true;
        pickedIndex_ = combo->currentIndex();
        pickTimer_.start(kPickDelayMs);  // each pick starts the wait again
        return true;
    }
    // Other notification types are not the bar's, so another handler may take them.
    if (n.type != "click")
        return false;
    if (name == "profile_fun_spread_btn") {
        ToggleMenu();
    } else if (name == "device_add_btn") {
        HideMenu();
        // The new profile is the one the list selects now: the bar shows it and
        // the device loads it, so that the next change goes into it.
        Run([](ProfileList& list, Outcome& o) {
            const int result = list.NewProfile();
            o.messageId = profile_list::MessageForAddResult(result);
            if (result != profile_list::kAddDone)
                return;
            list.LoadProfileList();  // the list file selects the new entry
            o.apply = true;
        });
    } else if (name == "device_copy_btn") {
        HideMenu();
        Run([](ProfileList& list, Outcome& o) {
            o.messageId = profile_list::MessageForAddResult(list.CopyProfile());
        });
    } else if (name == "device_sub_btn") {
        HideMenu();
        // Checked against the list as last shown, not as the files hold it now.
        if (names_.size() < 2 || current_ < 0 || current_ >= static_cast<int>(names_.size()))
            return true;  // the only profile stays
        const QString question =
            AppLanguage()
                .Text("profile_delete_confirm")
                .arg(QString::fromStdString(names_[static_cast<size_t>(current_)]));
        // Only a result of 1 confirms; any other answer cancels.
        if (ShowMessageWindow(window(), {}, question, 96, false, kMessageOkCancel) != 1)
            return true;
        // The entry that becomes current is selected and loaded as after a pick.
        Run([](ProfileList& list, Outcome& o) {
            list.DeleteProfile();
            o.apply = true;
        });
    } else if (name == "device_import_btn") {
        HideMenu();
        const QString path = ChooseFile(false, {});
        if (path.isEmpty())
            return true;
        // The std::string path goes to ProfileList, while the QString is kept so the message shows
        // the path as chosen.
        Run([file = path.toStdString(), path](ProfileList& list, Outcome& o) {
            const int result = list.ImportProfile(file);
            if (result == profile_list::kImportNotAProfile) {
                o.messageId = "profile_import_refused";
                o.messageArg = path;
            } else {
                o.messageId = profile_list::MessageForAddResult(result);
            }
        });
    } else if (name == "device_export_btn") {
        HideMenu();
        // The suggested name comes from the list as last shown; with no valid current entry it is
        // profile.json.
        const int current = current_;
        const QString suggested =
            current >= 0 && current < static_cast<int>(names_.size())
                ? QString::fromStdString(names_[static_cast<size_t>(current)]) + ".json"
                : QString("profile.json");
        QString path = ChooseFile(true, suggested);
        if (path.isEmpty())
            return true;
        // For example "mine" becomes "mine.json", while "A.JSON" is kept unchanged.
        if (!path.endsWith(".json", Qt::CaseInsensitive))
            path += ".json";
        Run([file = path.toStdString(), path](ProfileList& list, Outcome& o) {
            // A nonzero result is treated as an errno value, and its text follows the path in the
            // message.
            if (const int error = list.ExportProfile(file); error != 0) {
                o.messageId = "profile_export_failed";
                o.messageArg = path + ": " + QString::fromLocal8Bit(std::strerror(error));
            }
        });
    } else if (name == "device_reset_btn") {
        HideMenu();
        if (ShowMessageWindow(window(), {}, "message_text_22", 96, true, kMessageOkCancel) != 1)
            return true;
        Run([](ProfileList& list, Outcome& o) {
            // o.reset makes Finish emit resetDone once the list has been shown again.
            list.ResetProfile();
            o.reset = true;
        });
    } else if (name == "device_profile_edit_save_btn") {
        auto* edit = FindControl<QLineEdit>(content_, "device_profile_name_edit");
        if (!edit)
            return true;
        // The name is read on the UI thread now; the queued work never touches the editor. An
        // empty returned id shows no message.
        Run([text = edit->text().toStdString()](ProfileList& list, Outcome& o) {
            o.messageId = list.SaveProfileName(text);
        });
    } else {
        // A click with an unknown name returns false so the page can handle it.
        return false;
    }
    return true;
}
