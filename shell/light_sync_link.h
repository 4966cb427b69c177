// The synchronise checks of the device list joined to the light
// synchronisation (devices/light_sync.h): a checked device shows the common
// effect in step with the other checked ones. The thread is told when a
// device's light or link may have changed; it is stopped, within its bounded
// wait, when the application quits.
#pragma once

#include <QObject>

#include "devices/light_sync.h"

class CMainWnd;
class CZentrelUSBDevice;
class DeviceHub;

class LightSyncLink : public QObject {
    Q_OBJECT
  public:
    LightSyncLink(DeviceHub& hub, CMainWnd& window, QObject* parent = nullptr);
    ~LightSyncLink() override;

    LightSync& Sync() { return sync_; }

  private:
    void OnDeviceCreated(CZentrelUSBDevice* device);

    CMainWnd& window_;
    LightSync sync_;
};
