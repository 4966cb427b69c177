// CAboutWnd: the about window: the version of the program with the commit and
// date of its build, the libraries it uses with their licences, and where it
// keeps its data and settings. Built from "about_wnd.ui".
#pragma once

#include <QDialog>
#include <QString>

#include "shell/notify_pump.h"

class CAboutWnd : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutWnd(QWidget* owner);
    QWidget* Content() const { return content_; }
    // "version (commit, build date)".
    static QString VersionText();
    // The libraries the program uses, one "name — licence" line each.
    static QStringList Libraries();
    void LanguageChanged();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Notify(const Notification& n);
    void ShowTexts();

    QWidget* content_ = nullptr;
    NotifyPump pump_;
};
