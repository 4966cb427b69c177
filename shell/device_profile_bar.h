// The profile bar of a device page: the drop-down list of the device's
// profiles, the name field with its save button and the menu of profile
// actions (new, delete, copy, import, export, reset). The list logic is
// ProfileList's; this widget shows it, asks the user, and reports a pick that
// is to be applied 400 ms after the last one. The list files are read and
// written on the device's queue, one operation after the other with the
// device's own saves; the bar asks its questions before it posts one and
// shows the list as the operation left it.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "profiles/profile_list.h"
#include "shell/notify_pump.h"

class CDeviceProfileUI : public QWidget {
    Q_OBJECT
  public:
    // Runs a list operation where the device's files are written (its queue).
    using Poster = std::function<bool(std::function<void()> work)>;

    // kind: the device kind of the list; folder: the device's data folder;
    // defaultDocument: the shipped default profile of the kind.
    CDeviceProfileUI(int kind, const std::string& folder, const std::string& defaultDocument,
                     Poster post, QWidget* parent = nullptr);

    QWidget* Content() const { return content_; }
    // The list as shown.
    const std::vector<std::string>& Names() const { return names_; }
    int CurrentIndex() const { return current_; }
    // Reads the list (writing the first one when there is none) and shows it.
    void Load();
    // Chooses the file of an import (save false) or an export (save true,
    // with a suggested name); the file dialog unless a test gives its own.
    using FileChooser = std::function<QString(bool save, const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    // A notification of one of the bar's controls; false when it is not the bar's.
    bool HandleNotify(const Notification& n);
    // The ready flag of the main window: the bar is disabled while a long
    // device operation runs.
    void SetReady(bool ready);

  signals:
    // The entry to apply to the device (a pick, after the wait; or the entry
    // that became current after a delete).
    void applyRequested(int index);
    // The current profile was reset to the defaults: the device reloads it.
    void resetDone();
    // The list is shown as a list operation left it.
    void listShown();

  protected:
    bool event(QEvent* event) override;

  private:
    // What a list operation leaves for the bar to show and do.
    struct Outcome {
        std::vector<std::string> names;
        int current = -1;
        std::string messageId;  // a message to show ("" none)
        QString messageArg;     // its %1, when it has one
        bool apply = false;     // apply the entry that is current now
        bool reset = false;     // the current profile was reset
    };
    void Run(std::function<void(ProfileList&, Outcome&)> operation);
    void Finish(const Outcome& outcome);
    void ShowList();
    void ShowMessage(const std::string& id, const QString& arg = {});
    QString ChooseFile(bool save, const QString& suggested);
    void ToggleMenu();
    void HideMenu();

    int kind_;
    std::string folder_;
    std::string defaultDocument_;
    Poster post_;
    std::vector<std::string> names_;
    int current_ = -1;
    FileChooser fileChooser_;
    QWidget* content_ = nullptr;
    QWidget* menu_ = nullptr;
    QTimer pickTimer_;  // the main window's timer 1055
    int pickedIndex_ = -1;
};
