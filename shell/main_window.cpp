#include "shell/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "devices/device_kind.h"
#include "devices/zentrel_mouse_device.h"
#include "link/debug_trace.h"
#include "profiles/data_folders.h"
#include "profiles/feature_tabs.h"
#include "shell/about_wnd.h"
#include "shell/device_entry.h"
#include "shell/device_hub.h"
#include "shell/device_page.h"
#include "shell/language.h"
#include "shell/message_window.h"
#include "shell/mouse_page.h"
#include "shell/set_wnd.h"
#include "shell/skin.h"
#include "shell/skin_change.h"
#include "shell/ui_handoff.h"

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 572;

}  // namespace

CMainWnd::CMainWnd(DeviceHub& hub, const MainWindowOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), hub_(hub), options_(options) {
    DebugTrace("InitWindow");
    setObjectName("MainWnd");
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(QIcon(SkinFolder() + "app/r730cfg.svg"));
    // The window's own size, unless the screen (at the desktop's scale) is
    // smaller: then it fits the screen and may be resized down to that.
    resize(kWindowWidth, kWindowHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = LoadLayout("main.ui", this);
    if (!root_) {
        root_ = new QWidget(this);
        root_->setObjectName("root");
    }
    layout->addWidget(root_);
    list_ = FindControl<QWidget>(root_, "device_select_layout");
    pages_ = FindControl<QStackedWidget>(root_, "device_page_layout");
    if (list_ && !list_->layout())
        new QVBoxLayout(list_);
    for (const char* hidden :
         {"maxbtn", "restorebtn", "Error_device_Link", "No_device_Link", "setting_progress"})
        if (auto* w = FindControl<QWidget>(root_, hidden))
            w->hide();
    if (auto* title = FindControl<QWidget>(root_, "title_bar"))
        title->installEventFilter(this);
    AppLanguage().Translate(root_);
    SetupBackground();
    pump_.Attach(root_);
    connect(&pump_, &NotifyPump::notify, this, &CMainWnd::Notify);

    connect(&hub_, &DeviceHub::deviceCreated, this, &CMainWnd::OnDeviceCreated);
    connect(&hub_, &DeviceHub::entryShown, this, &CMainWnd::OnEntryShown);
    connect(&hub_, &DeviceHub::currentChanged, this, &CMainWnd::OnCurrentChanged);
    connect(&hub_, &DeviceHub::armTimer, this, [this](CZentrelUSBDevice* d, int id, int ms) {
        TakeHandOff();
        if (CDeviceOptionUI* e = EntryOf(d))
            e->ArmTimer(id, ms);
    });
    connect(&hub_, &DeviceHub::firstPassDone, this, [this] {
        TakeHandOff();
        firstPassSeen_ = true;  // in signal order: after the first pass's own reports
        if (!options_.startHidden || !tray_)
            BringToFront();
    });
    connect(&hub_, &DeviceHub::deviceMessage, this, &CMainWnd::OnDeviceMessage);
    connect(&hub_, &DeviceHub::snapshotReady, this, &CMainWnd::OnSnapshot);
    connect(&hub_, &DeviceHub::frameReady, this, &CMainWnd::OnFrameReady);
    frameTurn_.setSingleShot(true);
    connect(&frameTurn_, &QTimer::timeout, this, &CMainWnd::ShowPreviewFrame);
    connect(&hub_, &DeviceHub::statusRecord, this, &CMainWnd::OnStatus);
    connect(&hub_, &DeviceHub::accessRefused, this, [this](bool refused) {
        TakeHandOff();
        accessRefused_ = refused;
        UpdateNotices();
    });
    connect(&hub_, &DeviceHub::outOfRange, this, [this](CZentrelUSBDevice* device, bool out) {
        TakeHandOff();
        if (out)
            outOfRange_.insert(device);
        else
            outOfRange_.remove(device);
        UpdateNotices();
    });

    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &CMainWnd::Exit);
    if (options_.allowTray)
        SetupTray();
    UpdateNotices();
    FitToScreen();
    WatchScreens();
}

// Keeps the whole window, its title bar first, on the screen it is shown on.
void CMainWnd::FitToScreen() {
    QScreen* screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen()
                                                                 : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    setMaximumSize(std::max(kWindowWidth, area.width()), std::max(kWindowHeight, area.height()));
    setMinimumSize(std::min(kWindowWidth, area.width()), std::min(kWindowHeight, area.height()));
    resize(std::min(kWindowWidth, area.width()), std::min(kWindowHeight, area.height()));
    QRect frame(area.center() - QPoint(width() / 2, height() / 2), size());
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    move(frame.topLeft());
}

CMainWnd::~CMainWnd() {
    if (tray_)
        tray_->hide();
}

CDeviceOptionUI* CMainWnd::EntryOf(CZentrelUSBDevice* device) const {
    return entries_.value(device);
}

DevicePage* CMainWnd::PageOf(CZentrelUSBDevice* device) const {
    return devicePages_.value(device);
}

MousePage* CMainWnd::MousePageOf(CZentrelUSBDevice* device) const {
    return qobject_cast<MousePage*>(devicePages_.value(device));
}

void CMainWnd::SetupTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(TrayToolTip());
    trayMenu_ = new QMenu(this);
    QAction* show = trayMenu_->addAction(QString());
    show->setObjectName("show_menu");
    connect(show, &QAction::triggered, this, &CMainWnd::BringToFront);
    QAction* settings = trayMenu_->addAction(QString());
    settings->setObjectName("setwnd_menu");
    connect(settings, &QAction::triggered, this, [this] { OpenSettingsWindow(false); });
    QAction* about = trayMenu_->addAction(QString());
    about->setObjectName("about_menu");
    connect(about, &QAction::triggered, this, &CMainWnd::OpenAboutWindow);
    QAction* exit = trayMenu_->addAction(QString());
    exit->setObjectName("exit");
    connect(exit, &QAction::triggered, this, &CMainWnd::Exit);
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            ToggleFromTray();
    });
    RetranslateAll();
    tray_->show();
}

void CMainWnd::OnDeviceCreated(CZentrelUSBDevice* device) {
    TakeHandOff();  // what the device side handed over is read below
    if (entries_.contains(device))
        return;
    auto* entry = new CDeviceOptionUI(device, list_ ? list_ : root_);
    if (list_ && list_->layout()) {
        auto* box = qobject_cast<QBoxLayout*>(list_->layout());
        // Entries go before a trailing stretch, in the order they were made.
        const int at = box && box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem()
                           ? box->count() - 1
                           : list_->layout()->count();
        if (box)
            box->insertWidget(at, entry);
        else
            list_->layout()->addWidget(entry);
    }
    entries_.insert(device, entry);
    order_.push_back(device);
    pump_.Attach(entry->Content());
    connect(entry, &CDeviceOptionUI::timerFired, &hub_, &DeviceHub::RunEntryTimer);
    connect(entry, &CDeviceOptionUI::selectRequested, this, [this](CZentrelUSBDevice* d) {
        if (CDeviceOptionUI* e = EntryOf(d); e && e->Shown())
            ShowDevice(d);
    });

    AttachDeviceHooks(*device, this);
    // Its page is built when it is first shown (BuildPage): pages nobody
    // opens cost neither start-up time nor memory. What the device tells
    // meanwhile is kept for it.
    hub_.RequestSnapshot(device);
}

DevicePage* CMainWnd::BuildPage(CZentrelUSBDevice* device) {
    if (DevicePage* page = devicePages_.value(device))
        return page;
    DevicePage* page = MakeDevicePage(hub_, *device, pages_);
    if (page->Content())
        pump_.Attach(page->Content());
    AppLanguage().Translate(page);
    devicePages_.insert(device, page);
    if (pages_)
        pages_->addWidget(page);
    if (const auto snapshot = snapshots_.constFind(device); snapshot != snapshots_.cend())
        page->ShowSnapshot(*snapshot);
    if (const auto status = statuses_.constFind(device); status != statuses_.cend())
        page->ShowStatus(*status);
    emit pageBuilt(device);
    return page;
}

void CMainWnd::OnEntryShown(CZentrelUSBDevice* device, bool visible) {
    TakeHandOff();
    CDeviceOptionUI* entry = EntryOf(device);
    if (!entry)
        return;
    const bool anyShown = std::any_of(entries_.begin(), entries_.end(),
                                      [](CDeviceOptionUI* e) { return e->Shown(); });
    entry->SetShown(visible);
    if (!visible) {  // a new connection is told its low levels again
        lowBattery_.remove(device);
        batteries_.remove(device);
        if (tray_)
            tray_->setToolTip(TrayToolTip());
    }
    if (visible && (!anyShown || !current_))
        ShowDevice(device);
    if (!visible && current_ == device) {
        CZentrelUSBDevice* next = nullptr;
        for (CZentrelUSBDevice* d : order_)
            if (d != device && entries_[d]->Shown()) {
                next = d;
                break;
            }
        ShowDevice(next);
    }
    UpdateNotices();
}

// A device plugged while the program runs comes to the front; at start-up the
// first device found stays shown rather than the last one opened.
void CMainWnd::OnCurrentChanged(CZentrelUSBDevice* device) {
    TakeHandOff();
    if (!firstPassSeen_ && current_)
        return;
    if (device && EntryOf(device) && EntryOf(device)->Shown())
        ShowDevice(device);
}

void CMainWnd::ShowDevice(CZentrelUSBDevice* device) {
    current_ = device;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        it.value()->SetSelected(it.key() == device);
    if (device) {
        if (QWidget* page = BuildPage(device); page && pages_)
            pages_->setCurrentWidget(page);
    }
    UpdatePreview();
    if (device)
        emit pageShown(device);
    deviceErrorShown_ = false;
    UpdateNotices();
}

void CMainWnd::SelectNeighbour(int direction) {
    QList<CZentrelUSBDevice*> shown;
    for (CZentrelUSBDevice* d : order_)
        if (entries_[d]->Shown())
            shown.push_back(d);
    if (shown.isEmpty())
        return;
    const qsizetype at = shown.indexOf(current_);
    const qsizetype next =
        ((at < 0 ? 0 : at + direction) % shown.size() + shown.size()) % shown.size();
    ShowDevice(shown[next]);
}

void CMainWnd::UpdateNotices() {
    const bool anyShown = std::any_of(entries_.begin(), entries_.end(),
                                      [](CDeviceOptionUI* e) { return e->Shown(); });
    if (anyShown)
        noDeviceDismissed_ = false;  // the notice comes back when the last device goes
    // A receiver whose device does not answer: the device is off or too far,
    // there is nothing to plug in.
    // (a receiver unplugged since takes its device out of the question)
    for (auto it = outOfRange_.begin(); it != outOfRange_.end();)
        it = (*it)->CommandLink().Opened() ? std::next(it) : outOfRange_.erase(it);
    if (auto* text = FindControl<QLabel>(root_, "nodevice_text")) {
        // Devices that are there but may not be opened: say how to get access.
        const char* id = !outOfRange_.isEmpty() ? "nodevice_receiver_text"
                         : accessRefused_       ? "nodevice_access_text"
                                                : "nodevice_text";
        text->setProperty("langId", id);
        text->setText(Tr(id));
    }
    if (auto* none = FindControl<QWidget>(root_, "No_device_Link")) {
        none->setVisible(!anyShown && !noDeviceDismissed_);
        if (!anyShown && !noDeviceDismissed_)
            none->raise();
    }
    if (pages_)
        pages_->setVisible(anyShown);
    if (auto* error = FindControl<QWidget>(root_, "Error_device_Link")) {
        error->setVisible(anyShown && deviceErrorShown_);
        if (deviceErrorShown_)
            error->raise();
    }
}

void CMainWnd::OnDeviceMessage(CZentrelUSBDevice* device, int message, long wParam, long) {
    TakeHandOff();
    if (message == kMessageDeviceState) {
        // 0: the device would not be taken over (error); 1: it was.
        if (device == current_)
            deviceErrorShown_ = wParam == 0;
        UpdateNotices();
    }
}

void CMainWnd::OnSnapshot(CZentrelUSBDevice* device, const SnapshotPtr& snapshot) {
    TakeHandOff();
    snapshots_.insert(device, snapshot);
    if (DevicePage* page = PageOf(device))
        page->ShowSnapshot(snapshot);
}

void CMainWnd::OnFrameReady(CZentrelUSBDevice* device) {
    TakeHandOff();
    hub_.FrameShown(device);
    if (device != previewDevice_ || !previewOn_)
        return;  // nobody sees it
    // About 20 pictures a second: a frame that comes much sooner is shown when
    // its turn comes, and then the newest frame is shown. The devices publish
    // at most every 50 ms themselves, so a frame a little early (their clock
    // and ours drift) is shown at once: a timer for the few milliseconds left
    // would wake the thread twice per picture.
    const qint64 wait = kFrameIntervalMs - kFrameSlackMs -
                        (frameClock_.isValid() ? frameClock_.elapsed() : kFrameIntervalMs);
    if (wait > 0) {
        // A page that draws its frames has its turn armed already; a change
        // brings it forward.
        if (!frameTurn_.isActive() || frameTurn_.remainingTime() > wait)
            frameTurn_.start(static_cast<int>(wait));
        return;
    }
    ShowPreviewFrame();
}

// A page whose device's frames go nowhere else draws them itself: one wake
// of this timer computes the passes due and shows the frame, where a lighting
// thread would wake, and then wake this thread to show it.
void CMainWnd::ShowPreviewFrame() {
    frameTurn_.stop();
    if (!previewDevice_ || !previewOn_)
        return;
    frameClock_.start();
    if (previewDevice_->PageDrawsFrames())
        frameTurn_.start(static_cast<int>(
            std::min<uint64_t>(previewDevice_->DrawPageFrame(), kLongestFrameTurnMs)));
    if (DevicePage* page = PageOf(previewDevice_))
        page->ShowFrame();
}

void CMainWnd::OnStatus(CZentrelUSBDevice* device, const StatusRecord& record) {
    TakeHandOff();
    if (CDeviceOptionUI* entry = EntryOf(device))
        entry->ShowStatus(record);
    statuses_.insert(device, record);
    if (DevicePage* page = PageOf(device))
        page->ShowStatus(record);
    ShowBattery(device, ReadPowerStatus(record.data(), record.size(), KindOf(*device).kind));
}

void CMainWnd::ShowBattery(CZentrelUSBDevice* device, const PowerStatus& status) {
    if (!status.HasBattery() || !device->Wireless())
        return;
    batteries_[device] = status.percent;
    if (tray_)
        tray_->setToolTip(TrayToolTip());
    const std::optional<int> level = lowBattery_[device].Take(status);
    if (!level)
        return;
    emit lowBattery(device, *level);
    CDeviceOptionUI* entry = EntryOf(device);
    const auto* name =
        entry ? FindControl<QLabel>(entry->Content(), "device_select_name") : nullptr;
    const QString text =
        Tr("battery_low_text").arg(name ? name->text() : QString()).arg(status.percent);
    DebugTrace(text.toStdString());
    if (tray_)
        tray_->showMessage(Tr("battery_low_title"), text, QSystemTrayIcon::Warning, 10000);
}

QString CMainWnd::TrayToolTip() const {
    QString tip = QString::fromLatin1(kApplicationTitle);
    for (CZentrelUSBDevice* d : order_) {
        const auto it = batteries_.find(d);
        CDeviceOptionUI* entry = EntryOf(d);
        if (it == batteries_.end() || !entry || !entry->Shown())
            continue;
        const auto* name = FindControl<QLabel>(entry->Content(), "device_select_name");
        tip += "\n" + Tr("tray_battery_line").arg(name ? name->text() : QString()).arg(*it);
    }
    return tip;
}

void CMainWnd::BringToFront() {
    UpdateNotices();
    const bool wasVisible = isVisible();
    // Back as it was left, never minimised: a window hidden while minimised
    // would otherwise come back minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // No edit field takes the keyboard at first: leaving it would commit it.
    if (!wasVisible)
        setFocus(Qt::OtherFocusReason);
    UpdatePreview();
}

void CMainWnd::HideToTray() {
    if (!tray_) {  // no tray to come back from: stay reachable in the task bar
        showMinimized();
        return;
    }
    hide();
    UpdatePreview();
    // The first time only: where the window went, and how to end the program.
    if (!TrayNoticeShown()) {
        tray_->showMessage(QString::fromLatin1(kApplicationTitle),
                           AppLanguage().Text("tray_notice_text"), QSystemTrayIcon::Information,
                           8000);
        SetTrayNoticeShown();
    }
}

void CMainWnd::ToggleFromTray() {
    if (isVisible() && !isMinimized())
        HideToTray();
    else
        BringToFront();
}

// The preview of the current page is drawn only while someone can see it:
// the window shown, not minimised and exposed (a window that another one
// covers whole is not exposed). Otherwise its lighting thread draws nothing
// and the window repaints nothing.
void CMainWnd::UpdatePreview() {
    const bool onScreen =
        current_ && isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed();
    if (previewDevice_ == current_ && previewOn_ == onScreen)
        return;
    if (previewDevice_ && previewDevice_ != current_)
        hub_.SetPageVisible(previewDevice_, false);
    previewDevice_ = current_;
    previewOn_ = onScreen;
    if (current_)
        hub_.SetPageVisible(current_, onScreen);
    if (previewOn_)
        ShowPreviewFrame();
    else
        frameTurn_.stop();
}

void CMainWnd::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        UpdatePreview();
    QWidget::changeEvent(event);
}

void CMainWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Exposure is told to the native window, not to the widget.
    if (QWindow* native = windowHandle(); native && !exposureWatched_) {
        native->installEventFilter(this);
        exposureWatched_ = true;
    }
    UpdatePreview();
}

void CMainWnd::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdatePreview();
}

void CMainWnd::closeEvent(QCloseEvent* event) {
    if (exiting_) {
        event->accept();
        return;
    }
    event->ignore();
    HideToTray();
}

bool CMainWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose)
            UpdatePreview();
        return QWidget::eventFilter(watched, event);
    }
    // The title bar moves the window (the window has no system frame).
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove())
            return true;
        dragging_ = e->button() == Qt::LeftButton;
        dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove && dragging_) {
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragging_ = false;
    }
    return QWidget::eventFilter(watched, event);
}

// "default_btn": after the user confirms, the current device takes its
// default settings and writes its keys and its settings area.
void CMainWnd::RestoreDefaults() {
    CZentrelUSBDevice* device = current_;
    if (!device)
        return;
    if (ShowMessageWindow(this, {}, "message_text_22", 96, true, kMessageOkCancel) != 1)
        return;
    if (current_ != device)
        return;  // the device left while the question was open
    hub_.Post(device, [device] {
        device->RestoreDefaults();  // shows the defaults on the page
        device->SendKeyAssignments();
        device->SendSettings(0, 0);
    });
}

void CMainWnd::SetLightControl(bool on) {
    lightControl_ = on;
    if (auto* b = FindControl<QAbstractButton>(root_, "control_light_status")) {
        const QSignalBlocker block(b);
        b->setChecked(!on);  // checked: the program leaves the lights alone
        b->setProperty("langId", lightControl_ ? "control_light_on" : "control_light_off");
        b->setText(Tr(lightControl_ ? "control_light_on" : "control_light_off"));
    }
    for (CZentrelUSBDevice* d : order_)
        hub_.Post(
            d, [d, on] { d->SetLightControl(on); }, "light control");
}

void CMainWnd::SelectLanguage(int index) {
    if (!AppLanguage().Apply(index, SkinFolder()))
        return;  // the same language, or unreadable
    if (!StoreLanguageId(AppLanguage().CurrentId()))
        DebugTrace("language choice not stored");
    RetranslateAll();
}

void CMainWnd::RetranslateAll() {
    AppLanguage().Translate(root_);
    for (CDeviceOptionUI* e : entries_)
        e->Retranslate();
    for (QWidget* page : devicePages_) {
        AppLanguage().Translate(page);
        if (auto* devicePage = qobject_cast<DevicePage*>(page))
            devicePage->Retranslate();
    }
    if (auto* b = FindControl<QAbstractButton>(root_, "control_light_status"))
        b->setText(Tr(lightControl_ ? "control_light_on" : "control_light_off"));
    if (trayMenu_)
        for (QAction* a : trayMenu_->actions())
            a->setText(AppLanguage().Text(a->objectName()));
    if (setWnd_)
        setWnd_->LanguageChanged();
    if (aboutWnd_)
        aboutWnd_->LanguageChanged();
    // Other open windows of the program (message windows) follow too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            AppLanguage().Translate(w);
}

void CMainWnd::Exit() {
    if (exiting_)
        return;
    exiting_ = true;
    DebugTrace("退出测试");
    hide();
    if (tray_)
        tray_->hide();
    hub_.Stop();
    QApplication::quit();
}

CDeviceOptionUI* CMainWnd::EntryOfSender(QWidget* sender) const {
    for (QWidget* w = sender; w; w = w->parentWidget())
        if (auto* entry = qobject_cast<CDeviceOptionUI*>(w))
            return entry;
    return nullptr;
}

bool CMainWnd::HandleClick(const Notification& n) {
    const QString name = n.name.toLower();
    if (name == "closebtn") {
        CloseChildWindows();
        HideToTray();
    } else if (name == "minbtn") {
        showMinimized();
    } else if (name == "maxbtn" || name == "restorebtn") {
        showNormal();  // the window has one size
    } else if (name == "skinbtn") {
        OpenSkinFrame();
    } else if (name == "setbtn") {
        OpenSettingsWindow(true);
    } else if (name == "nodevice_ok_btn") {
        noDeviceDismissed_ = true;  // "OK" closes the notice, not the window
        UpdateNotices();
    } else if (name == "errordevice_ok_btn") {
        deviceErrorShown_ = false;
        UpdateNotices();
    } else if (name == "errordevice_connect_btn") {
        if (auto* mouse = dynamic_cast<CZentrelMouseDevice*>(current_)) {
            deviceErrorShown_ = false;
            UpdateNotices();
            // On success the mouse arms its entry's read timer (1001, 500 ms) itself.
            hub_.Post(mouse, [mouse] { mouse->Reconnect(); });
        }
    } else if (name == "default_btn") {
        RestoreDefaults();
    } else if (name == "control_light_status") {
        SetLightControl(!lightControl_);
    } else if (name == "device_select_prev") {
        SelectNeighbour(-1);
    } else if (name == "device_select_next") {
        SelectNeighbour(1);
    } else {
        return false;
    }
    return true;
}

bool CMainWnd::HandleSelect(const Notification& n) {
    if (n.name == "control_light_status") {  // a toggle button: checked means off
        auto* b = qobject_cast<QAbstractButton*>(n.sender.data());
        SetLightControl(b ? !b->isChecked() : !lightControl_);
        return true;
    }
    if (n.name == "device_select") {
        if (CDeviceOptionUI* entry = EntryOfSender(n.sender))
            ShowDevice(entry->Device());
        return true;
    }
    for (int i = 0; i < kFeatureTabCount; ++i) {
        if (n.name != kFeatureTabNames[static_cast<size_t>(i)])
            continue;
        if (DevicePage* page = PageOf(current_))
            page->SelectFeatureTab(i + 1);
        return true;
    }
    return false;
}

void CMainWnd::Notify(const Notification& n) {
    DebugTrace(n.type.toStdString() + " " + n.name.toStdString());
    if (n.type == "click" && HandleClick(n))
        return;
    if (n.type == "selectchanged" && HandleSelect(n))
        return;
    // The page's own controls work on the current device.
    if (DevicePage* page = PageOf(current_))
        page->HandleNotify(n);
}
