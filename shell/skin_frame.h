// CSkinFrame: the pop-up panel under "skinbtn" that gives the main window a
// background picture or colour. A choice is announced to every receiver of
// the skin-change subject and recorded in "main.ini"; a picture of the
// user's own is copied into the user data folder first. The panel closes
// when it loses the focus and deletes itself.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "shell/notify_pump.h"
#include "shell/skin_change.h"

class CSkinFrame : public QWidget {
    Q_OBJECT
  public:
    // Asks the user for a picture file; empty when cancelled.
    using PictureChooser = std::function<QString(QWidget* parent)>;

    // Shows itself with its top-right corner under the anchor's bottom-right.
    CSkinFrame(QWidget* parent, QWidget* anchor);
    QWidget* Content() const { return content_; }
    // Replaces the file dialog (tests).
    static void SetPictureChooser(PictureChooser chooser);

    void Notify(const Notification& n);

  signals:
    // A picture of the user's own could not be taken (errno value).
    void pictureRefused(int error);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Choose(const SkinChangedParam& choice);
    void ChooseOwnPicture();

    QWidget* content_ = nullptr;
    NotifyPump pump_;
    bool choosing_ = false;  // the file dialog is open: the focus is lent to it
};
