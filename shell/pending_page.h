// The page of a device kind whose settings this version cannot change yet:
// its picture, its name and a line saying so.
#pragma once

#include "shell/device_page.h"

class PendingPage final : public DevicePage {
    Q_OBJECT
  public:
    PendingPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent);

  private:
    void DoShowSnapshot(const SnapshotPtr& snapshot) override { (void)snapshot; }
};
