/*
 * Builds a frameless about dialog from "about_wnd.ui" and fills its labels with the build version,
 * the data folder, the settings file and the library licence list. If the layout cannot be loaded,
 * a bare widget holding only a version label takes its place, so ShowTexts still has a label to
 * fill and its other lookups find nothing. The texts are rebuilt whenever the language changes.
 * Clicks on the dialog's own title buttons arrive through the notify pump and close, minimize,
 * maximize or restore it.
 */
#include "shell/about_wnd.h"

#include <QEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtGlobal>

#include "build_info.h"
#include "profiles/data_folders.h"
#include "shell/language.h"
#include "shell/skin.h"

CAboutWnd::CAboutWnd(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("AboutWnd");
    setWindowTitle("  ");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = LoadLayout("about_wnd.ui", this);
    if (!content_) {
        content_ = new QWidget(this);
        auto* inner = new QVBoxLayout(content_);
        auto* version = new QLabel(content_);
        version->setObjectName("software_ver_label");
        inner->addWidget(version);
    }
    layout->addWidget(content_);
    ShowTexts();
    // Clicks on named controls inside content_ reach Notify through the pump, so the pump must be
    // attached to the finished content.
    pump_.Attach(content_);
    connect(&pump_, &NotifyPump::notify, this, &CAboutWnd::Notify);
    // The dialog opens unmaximized, so only the maximize button shows; changeEvent swaps the two
    // buttons from then on.
    if (auto* b = FindControl<QWidget>(content_, "restorebtn"))
        b->hide();
    adjustSize();
}

QString CAboutWnd::VersionText() {
    return QString("%1 (%2, %3)").arg(R730_BUILD_VERSION, R730_BUILD_COMMIT, R730_BUILD_DATE);
}

QStringList CAboutWnd::Libraries() {
    return {
        QString("Qt %1 — GNU LGPL 3.0").arg(QString::fromLatin1(qVersion())),
        "JsonCpp — MIT licence",
        "libudev (systemd) — GNU LGPL 2.1 or later",
        "GNU C++ library (libstdc++) — GNU GPL 3.0 with the GCC runtime exception",
    };
}

void CAboutWnd::ShowTexts() {
    // Translation runs first; the labels set below are composed afterwards, so they keep the
    // translated prefix followed by the build text.
    AppLanguage().Translate(content_);
    if (auto* l = FindControl<QLabel>(content_, "software_ver_label"))
        l->setText(Tr("software_rev_text") + " " + VersionText());
    if (auto* l = FindControl<QLabel>(content_, "about_data_folder"))
        l->setText(QString::fromStdString(UserDataFolder()));
    if (auto* l = FindControl<QLabel>(content_, "about_settings_file"))
        l->setText(SettingsFilePath());
    if (auto* t = FindControl<QTextBrowser>(content_, "about_licences"))
        t->setPlainText(Libraries().join("\n"));
}

void CAboutWnd::LanguageChanged() {
    ShowTexts();
    update();
}

void CAboutWnd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The base class handles the event first; a language change then re-runs ShowTexts on the
    // existing widgets.
    if (event->type() == QEvent::LanguageChange)
        LanguageChanged();
    else if (event->type() == QEvent::WindowStateChange) {
        // Exactly one of maxbtn and restorebtn stays visible: maxbtn while normal, restorebtn
        // while maximized.
        const bool zoomed = isMaximized();
        if (auto* b = FindControl<QWidget>(content_, "maxbtn"))
            b->setVisible(!zoomed);
        if (auto* b = FindControl<QWidget>(content_, "restorebtn"))
            b->setVisible(zoomed);
    }
}

void CAboutWnd::Notify(const Notification& n) {
    // Only clicks count; any other notification type is ignored, as are clicks on names not listed
    // here.
    if (n.type != "click")
        return;
    if (n.name == "closebtn")
        done(0);
    else if (n.name == "minbtn")
        showMinimized();
    else if (n.name == "maxbtn")
        showMaximized();
    else if (n.name == "restorebtn")
        showNormal();
}
