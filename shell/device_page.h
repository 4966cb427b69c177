// The page of one device on the right of the main window. The main window
// speaks to every page the same way (show a snapshot, a frame, a battery
// record; a control's notification; a feature tab); each kind's page
// supplies the hooks. Pages are made by the page factory from the device's
// kind, and never wait for their device: they post work to its queue.
#pragma once

#include <QWidget>

#include "shell/device_hub.h"
#include "shell/notify_pump.h"

class DevicePage : public QWidget {
    Q_OBJECT
  public:
    DevicePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent);

    CZentrelUSBDevice& Device() const { return device_; }
    // The part of the page whose controls notify the main window.
    QWidget* Content() const { return content_; }

    // A snapshot of the device; one of another kind is ignored.
    void ShowSnapshot(const SnapshotPtr& snapshot);
    // Shows the newest frame of the lighting preview.
    void ShowFrame() { DoShowFrame(); }
    // A battery record: charge in %, charging state, ...
    void ShowStatus(const StatusRecord& record) { DoShowStatus(record); }
    // A notification of one of the page's controls; false when it is not the page's.
    bool HandleNotify(const Notification& n) { return DoHandleNotify(n); }
    // Feature tab n (1-9) is checked and its page shown.
    void SelectFeatureTab(int tab) { DoSelectFeatureTab(tab); }
    // The language changed: texts that the language ids of the controls do
    // not cover (composed texts, list items) are set again.
    void Retranslate() { DoRetranslate(); }

  protected:
    DeviceHub& Hub() const { return hub_; }
    void SetContent(QWidget* content) { content_ = content; }

  private:
    virtual void DoShowSnapshot(const SnapshotPtr& snapshot) = 0;
    virtual void DoShowFrame() {}
    virtual void DoShowStatus(const StatusRecord& record) { (void)record; }
    virtual bool DoHandleNotify(const Notification& n) {
        (void)n;
        return false;
    }
    virtual void DoSelectFeatureTab(int tab) { (void)tab; }
    virtual void DoRetranslate() {}

    DeviceHub& hub_;
    CZentrelUSBDevice& device_;
    QWidget* content_ = nullptr;
};

// The page of a device's kind (the kinds without a page of their own get one
// that says what this version can do for them).
DevicePage* MakeDevicePage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent);
// What the window does for a device of its kind from its arrival on, whether
// or not its page was built (the keyboard's key reactions), for as long as
// `owner` lives.
void AttachDeviceHooks(CZentrelUSBDevice& device, QObject* owner);
