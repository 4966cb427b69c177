// CSetWnd: the settings window: the language choice and the update targets
// (the application and the device firmware) with their installed versions,
// each row's status and the window-wide status. Built from "setwnd.ui"; the
// rows from "device_update_list_item.ui". It never talks to a device: the
// main window hands it the installed versions, and update information that
// an outside program announces goes to TakeUpdateInformation.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/notify_pump.h"
#include "shell/update_list.h"

class QComboBox;
class QStackedWidget;

class CSetWnd : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    // lastCheckPath: the last-check file (read, and created with today's date
    // when it holds none).
    CSetWnd(QWidget* owner, std::vector<UpdateTarget> targets, const std::string& lastCheckPath,
            std::string today = TodayText());

    const UpdateList& Model() const { return list_; }
    QWidget* Content() const { return content_; }
    QWidget* RowWidget(size_t row) const;
    // The result of writing the last-check file (0 or an errno value).
    int LastCheckWriteResult() const { return lastCheckWrite_; }

    // The installed firmware of row `row`, learnt from its device.
    void SetInstalledFirmware(size_t row, uint16_t version);
    // Update information announced by an outside program (rows of target,
    // version, information); today's date becomes the last check.
    void TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows);
    // Notices of an update program about the current row (1 done, 4 progress).
    void TakeNotice(int notice, long value);
    // An update program's report of the row it works on and of its status.
    void SetCurrentRow(size_t row) { list_.SetCurrentRow(row); }
    void SetRowStatus(size_t row, int status);
    // The language changed: the texts built here follow.
    void LanguageChanged();

    void Notify(const Notification& n);
    // Escape: refused while a row is busy, as the window's own close.
    void reject() override;
    // Closed with the main window, whatever the rows do.
    void CloseFromOwner() {
        closing_ = true;
        close();
    }

  signals:
    // The user chose language `index` of the language table (message 3089).
    void languageChosen(int index);
    // The user turned reading every keyboard and mouse on or off.
    void systemCaptureChosen(bool on);
    // The window shows that nothing newer exists (message 3094).
    void updateBadgeCleared();
    // "about_btn": the about window, for desktops without a tray menu.
    void aboutRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void ShowSystemCapture();
    void BuildRows();
    void ShowRow(size_t row);
    void ShowStatus();
    void SetStatus(int status);
    void ShowWindowButtons();

    UpdateList list_;
    std::string lastCheckPath_;
    std::string today_;
    int lastCheckWrite_ = 0;
    QWidget* content_ = nullptr;
    QComboBox* languages_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    std::vector<QWidget*> rows_;
    NotifyPump pump_;
    bool closing_ = false;  // a close the window buttons asked for
};
