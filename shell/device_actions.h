// The actions that work on devices as a whole from outside their pages: the
// lighting of game events with its return five seconds later, the effect of
// one device carried to every keyboard and mouse ("deng_same_mode"), and the
// firmware check of a mouse (message 3332). The device work runs on each
// device's queue; the UI thread only posts.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdint>

#include "devices/clock.h"
#include "devices/game_light.h"

class CMainWnd;
class CZentrelUSBDevice;
class DeviceHub;

// The firmware a mouse must have above it to be set up here.
inline constexpr long kOldestGoodFirmware = 293;

class DeviceActions : public QObject {
    Q_OBJECT
  public:
    // `clock`: the time of the game lighting's return (tests move it).
    DeviceActions(DeviceHub& hub, CMainWnd& window, const Clock& clock = SteadyClock::Instance(),
                  QObject* parent = nullptr);

    // A game event for the current device; false when `name` is no game event.
    bool GameEvent(const QString& name, int w, uint v);
    // The return of the effect is due (the timer fired, or a test moved the clock).
    void CheckGameReturn();
    bool GameReturnPending() const { return gameReturn_.Pending(); }

    // The effect of `source` goes to every other keyboard and mouse.
    void SameModeFrom(CZentrelUSBDevice* source);

    // The devices made so far, in the order they were made (UI thread).
    const QList<CZentrelUSBDevice*>& Devices() const { return devices_; }

  signals:
    // A device's work for an action ended (tests wait for it).
    void gameLightApplied(CZentrelUSBDevice* device, bool changed);
    void gameLightReturned(CZentrelUSBDevice* device);
    void sameModeApplied(CZentrelUSBDevice* target, bool changed);
    // The firmware check asked the user (old firmware) or let the mouse on.
    void firmwareChecked(CZentrelUSBDevice* device, bool old);

  protected:
    bool event(QEvent* event) override;

  private:
    void OnDeviceCreated(CZentrelUSBDevice* device);
    void OnPageBuilt(CZentrelUSBDevice* device);
    void OnDeviceMessage(CZentrelUSBDevice* device, int message, long wParam, long lParam);
    void CheckFirmware(CZentrelUSBDevice* device, long version);
    // The device's synchronised-lighting option is switched off.
    void SyncOff(CZentrelUSBDevice* device);
    void StartGameReturn();

    DeviceHub& hub_;
    CMainWnd& window_;
    const Clock& clock_;
    QList<CZentrelUSBDevice*> devices_;
    GameLightReturn gameReturn_;
    QTimer gameTimer_;  // timer 1066
    bool askingFirmware_ = false;
    QList<CZentrelUSBDevice*> firmwareTold_;  // told once while the program runs
};
