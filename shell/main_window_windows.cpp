// The main window's secondary windows: the settings window with the update
// information, the about window, and closing them with the main window.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "devices/zentrel_usb_device.h"
#include "link/debug_trace.h"
#include "shell/about_wnd.h"
#include "shell/device_hub.h"
#include "shell/main_window.h"
#include "shell/screen_fit.h"
#include "shell/set_wnd.h"
#include "shell/skin.h"
#include "shell/skin_change.h"
#include "shell/skin_frame.h"
#include "shell/system_capture.h"
#include "shell/ui_handoff.h"

namespace {

constexpr int kMainWidth = 800;  // the main window's own size
constexpr int kMainHeight = 572;

}  // namespace

CSetWnd* CMainWnd::SettingsWindow() const {
    return setWnd_;
}

CAboutWnd* CMainWnd::AboutWindow() const {
    return aboutWnd_;
}

void CMainWnd::OpenSettingsWindow(bool fromButton) {
    if (setWnd_) {  // one at a time
        setWnd_->raise();
        setWnd_->activateWindow();
        return;
    }
    auto* wnd = new CSetWnd(this, MakeUpdateTargets({}), LastCheckFilePath());
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    wnd->setWindowModality(Qt::ApplicationModal);
    setWnd_ = wnd;
    connect(wnd, &CSetWnd::languageChosen, this, &CMainWnd::SelectLanguage);
    connect(wnd, &CSetWnd::updateBadgeCleared, this, &CMainWnd::ClearUpdateBadge);
    connect(wnd, &CSetWnd::aboutRequested, this, &CMainWnd::OpenAboutWindow);
    connect(wnd, &CSetWnd::systemCaptureChosen, this, [](bool on) {
        if (!StoreSystemCapture(on))
            DebugTrace("system-wide capture choice not stored");
        ApplySystemCapture(on);
    });
    if (!updateInfo_.empty())
        wnd->TakeUpdateInformation(updateInfo_);
    // Under the settings button, at the window's right; else over the middle
    // of the main window (or of the screen when the main window is hidden).
    QRect place(QPoint(0, 0), wnd->size());
    const QRect main = frameGeometry();
    if (fromButton && isVisible())
        place.moveTopLeft(QPoint(main.right() + 1 - wnd->width() - 30, main.top() + 60));
    else if (isVisible())
        place.moveCenter(main.center());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        place.moveCenter(screen->availableGeometry().center());
    PlaceOnScreen(wnd, place, isVisible() ? screen() : nullptr);
    wnd->show();
    AskFirmwareVersions();
}

// Row k of the update list shows the firmware of the device at position k of
// the device list while its link is open; the answers come from each
// device's own queue.
void CMainWnd::AskFirmwareVersions() {
    const size_t rows = MakeUpdateTargets({}).size();
    for (size_t k = 0; k < static_cast<size_t>(order_.size()) && k + 1 < rows; ++k) {
        CZentrelUSBDevice* device = order_[static_cast<qsizetype>(k)];
        // The device queues stop before the window goes.
        CMainWnd* window = this;
        hub_.Post(device, [window, device, k] {
            DeviceLink& link = device->CommandLink();
            const uint16_t version = link.Opened() ? (link.ViaReceiver() ? link.ReceiverInterface()
                                                                         : link.WiredInterface())
                                                         .VersionNumber()
                                                   : 0;
            RunOnUi(window, [window, k, version] {
                if (window->setWnd_)
                    window->setWnd_->SetInstalledFirmware(k, version);
            });
        });
    }
}

void CMainWnd::TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows) {
    updateInfo_ = rows;
    if (setWnd_)
        setWnd_->TakeUpdateInformation(rows);
    // The badge shows while a listed target has another version announced.
    UpdateList probe(MakeUpdateTargets({}), TodayText());
    probe.TakeUpdateInformation(rows, TodayText());
    if (probe.Status() == kWindowStatusHaveUpdate)
        SetUpdateBadge(true);
}

void CMainWnd::ClearUpdateBadge() {
    SetUpdateBadge(false);
}

void CMainWnd::SetUpdateBadge(bool shown) {
    updateBadge_ = shown;
    if (auto* b = FindControl<QAbstractButton>(root_, "setbtn"))
        b->setIcon(
            QIcon(SkinFolder() + (shown ? "common/title/set_badge.svg" : "common/title/set.svg")));
}

void CMainWnd::OpenAboutWindow() {
    if (aboutWnd_) {
        aboutWnd_->raise();
        aboutWnd_->activateWindow();
        return;
    }
    auto* wnd = new CAboutWnd(this);
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    wnd->setWindowModality(Qt::ApplicationModal);
    aboutWnd_ = wnd;
    QRect place(QPoint(0, 0), wnd->size());
    if (isVisible())
        place.moveCenter(frameGeometry().center());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        place.moveCenter(screen->availableGeometry().center());
    PlaceOnScreen(wnd, place, isVisible() ? screen() : nullptr);
    wnd->show();
}

void CMainWnd::CloseChildWindows() {
    if (setWnd_)
        setWnd_->CloseFromOwner();
    if (aboutWnd_)
        aboutWnd_->close();
}

void CMainWnd::SetupBackground() {
    background_ = std::make_unique<RootBackground>(root_);
    SkinChangeSubject().AddReceiver(background_.get());
    SkinChangedParam stored;
    if (LoadSkinChoice(stored))
        ApplySkinChoice(root_, stored);
}

// A new panel at each click; it closes itself when it loses the focus.
void CMainWnd::OpenSkinFrame() {
    new CSkinFrame(this, FindControl<QWidget>(root_, "skinbtn"));
}

// After a change of the screen: the window's size limits follow its area,
// and the window is moved (and made smaller) only as far as it must be to
// stay whole on it.
void CMainWnd::KeepOnScreen() {
    QScreen* shownOn = windowHandle() && windowHandle()->screen()
                           ? windowHandle()->screen()
                           : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect area = shownOn->availableGeometry();
    setMinimumSize(std::min(kMainWidth, area.width()), std::min(kMainHeight, area.height()));
    setMaximumSize(std::max(kMainWidth, area.width()), std::max(kMainHeight, area.height()));
    PlaceOnScreen(this, geometry(), shownOn);
}

// The window follows its screen: a change of screen, of its scale or of its
// size fits the window again (instead of looking every so often).
void CMainWnd::WatchScreens() {
    auto watch = [this](QScreen* screen) {
        if (!screen)
            return;
        connect(screen, &QScreen::availableGeometryChanged, this, &CMainWnd::KeepOnScreen,
                Qt::UniqueConnection);
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, &CMainWnd::KeepOnScreen,
                Qt::UniqueConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &CMainWnd::KeepOnScreen);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QTimer::singleShot(0, this, &CMainWnd::KeepOnScreen);  // after Qt moved the window
    });
    winId();  // the native window exists: its screen can be watched
    if (QWindow* native = windowHandle())
        connect(native, &QWindow::screenChanged, this, &CMainWnd::KeepOnScreen);
}

bool CMainWnd::event(QEvent* event) {
    return HandleUiCall(event) || QWidget::event(event);
}
