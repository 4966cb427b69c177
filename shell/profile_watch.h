// Watches a device's data folder while its page exists: when another program
// (r730ctl) changes the profile list or the selected profile, the device
// loads what the files now say, on its own queue, and the page shows it.
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>

#include <functional>

class CZentrelUSBDevice;
class DeviceHub;

class ProfileWatch : public QObject {
    Q_OBJECT
  public:
    // `followed` runs on the UI thread after the device took a change.
    ProfileWatch(DeviceHub& hub, CZentrelUSBDevice& device, std::function<void()> followed,
                 QObject* parent);

  protected:
    bool event(QEvent* event) override;

  private:
    void Check();

    DeviceHub& hub_;
    CZentrelUSBDevice& device_;
    std::function<void()> followed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;  // a burst of renames is looked at once
};
