// The main window and its controller: the device list and pages, the window
// buttons, the no-device and device-error notices, the tray icon and the
// language, with every control's notification dispatched by type and name.
#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "devices/power_status.h"
#include "shell/notify_pump.h"
#include "shell/update_list.h"

class CAboutWnd;
class CDeviceOptionUI;
class CSetWnd;
class RootBackground;
class CZentrelUSBDevice;
class DeviceHub;
class DevicePage;
class MousePage;
class QMenu;
class QStackedWidget;
struct DeviceSnapshot;

struct MainWindowOptions {
    bool startHidden = false;  // started from the session's autostart: tray only
    bool allowTray = true;     // tests switch the tray off
};

class CMainWnd : public QWidget {
    Q_OBJECT
  public:
    CMainWnd(DeviceHub& hub, const MainWindowOptions& options, QWidget* parent = nullptr);
    ~CMainWnd() override;

    QWidget* Root() const { return root_; }
    CZentrelUSBDevice* Current() const { return current_; }
    CDeviceOptionUI* EntryOf(CZentrelUSBDevice* device) const;
    // A device's page once it was built (it is when first shown), else null.
    DevicePage* PageOf(CZentrelUSBDevice* device) const;
    // The device's page, built now when it was not yet.
    DevicePage* BuildPage(CZentrelUSBDevice* device);
    MousePage* MousePageOf(CZentrelUSBDevice* device) const;
    bool HasTray() const { return tray_ != nullptr; }
    bool LightControl() const { return lightControl_; }

    // Brings the window to the front (the first discovery pass, a second start, the tray).
    void BringToFront();
    // Applies language `index` of the language table and re-translates every window.
    void SelectLanguage(int index);
    // Ends the program: devices stopped, event loop left.
    void Exit();

    // The settings window ("setbtn", the tray's "setwnd_menu", message 3093):
    // under the button when opened from it, else centred; one at a time.
    void OpenSettingsWindow(bool fromButton);
    CSetWnd* SettingsWindow() const;
    // The about window ("about_menu"); one at a time.
    void OpenAboutWindow();
    CAboutWnd* AboutWindow() const;
    // Update information announced by an outside program: kept for the
    // settings window, shown in it when open; newer versions put the badge
    // on "setbtn".
    void TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows);
    // Message 3094: the settings window shows that nothing newer exists.
    void ClearUpdateBadge();
    bool UpdateBadgeShown() const { return updateBadge_; }

    // The dispatcher of every control's notifications.
    void Notify(const Notification& n);
    // The tray icon's tooltip: the title and the battery of each wireless device.
    QString TrayToolTip() const;

  signals:
    // The page of a device was shown (tests wait for it).
    void pageShown(CZentrelUSBDevice* device);
    // The page of a device was built (the first time it was shown).
    void pageBuilt(CZentrelUSBDevice* device);
    // A wireless device fell to a low battery level (15 or 5 %); said once
    // per level while it stays connected.
    void lowBattery(CZentrelUSBDevice* device, int level);

  protected:
    // Calls posted from device threads (RunOnUi).
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void OnDeviceCreated(CZentrelUSBDevice* device);
    void OnEntryShown(CZentrelUSBDevice* device, bool visible);
    void OnCurrentChanged(CZentrelUSBDevice* device);
    void OnDeviceMessage(CZentrelUSBDevice* device, int message, long wParam, long lParam);
    void OnSnapshot(CZentrelUSBDevice* device,
                    const std::shared_ptr<const DeviceSnapshot>& snapshot);
    void OnFrameReady(CZentrelUSBDevice* device);
    void ShowPreviewFrame();
    void OnStatus(CZentrelUSBDevice* device, const std::vector<uint8_t>& record);

    void ShowDevice(CZentrelUSBDevice* device);
    // Whether the current page's preview can be seen, told to the hub.
    void UpdatePreview();
    void FitToScreen();
    void SelectNeighbour(int direction);
    void UpdateNotices();
    void HideToTray();
    void ShowBattery(CZentrelUSBDevice* device, const PowerStatus& status);
    void ToggleFromTray();
    // Whether the program drives the devices' lights (command 28 and the previews).
    void SetLightControl(bool on);
    void RestoreDefaults();
    void SetUpdateBadge(bool shown);
    void AskFirmwareVersions();
    void CloseChildWindows();
    // Subscribes the root to skin changes and shows the stored choice.
    void SetupBackground();
    void OpenSkinFrame();
    void WatchScreens();
    void KeepOnScreen();
    void SetupTray();
    void RetranslateAll();
    bool HandleClick(const Notification& n);
    bool HandleSelect(const Notification& n);
    CDeviceOptionUI* EntryOfSender(QWidget* sender) const;

    DeviceHub& hub_;
    MainWindowOptions options_;
    QWidget* root_ = nullptr;
    QWidget* list_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    NotifyPump pump_;
    QMap<CZentrelUSBDevice*, CDeviceOptionUI*> entries_;
    QMap<CZentrelUSBDevice*, DevicePage*> devicePages_;
    // The newest snapshot and status record of every device, for a page built later.
    QMap<CZentrelUSBDevice*, std::shared_ptr<const DeviceSnapshot>> snapshots_;
    QMap<CZentrelUSBDevice*, std::vector<uint8_t>> statuses_;
    QList<CZentrelUSBDevice*> order_;  // entries in list order
    CZentrelUSBDevice* current_ = nullptr;
    bool deviceErrorShown_ = false;        // message 3333 said the current device failed
    bool noDeviceDismissed_ = false;       // "OK" closed the no-device notice
    QSet<CZentrelUSBDevice*> outOfRange_;  // behind a receiver and not answering
    bool accessRefused_ = false;           // supported devices there, not ours to open
    bool lightControl_ = true;
    bool exiting_ = false;
    bool firstPassSeen_ = false;
    CZentrelUSBDevice* previewDevice_ = nullptr;  // the page last told whether it is seen
    bool previewOn_ = false;                      // and what it was told
    QElapsedTimer frameClock_;                    // since the preview last showed a frame
    QTimer frameTurn_;                            // the next frame's turn, when one came too soon
    static constexpr qint64 kFrameIntervalMs = 50;
    static constexpr qint64 kFrameSlackMs = 15;
    static constexpr uint64_t kLongestFrameTurnMs = 1000;
    bool exposureWatched_ = false;
    QMap<CZentrelUSBDevice*, int> batteries_;  // the last charge of each wireless device shown
    QMap<CZentrelUSBDevice*, LowBatteryNotices> lowBattery_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    std::unique_ptr<RootBackground> background_;
    QPointer<CSetWnd> setWnd_;
    QPointer<CAboutWnd> aboutWnd_;
    std::vector<UpdateInformationRow> updateInfo_;
    bool updateBadge_ = false;
    QPoint dragOffset_;
    bool dragging_ = false;
};
