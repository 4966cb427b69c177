// The page of a mouse: its picture with the lighting preview, the DPI stages,
// report rate, sensor and power options and the pointer values. The page shows
// what the device thread copied from the mouse and hands every change to the
// device thread as one edit (record -> profile -> save -> profile block).
#pragma once

#include <QTimer>
#include <QVector>

#include <functional>
#include <string>
#include <utility>

#include "devices/key_data.h"
#include "devices/mouse_dpi.h"
#include "devices/mouse_snapshot.h"
#include "devices/zentrel_mouse_device.h"
#include "shell/device_page.h"

class CDeviceProfileUI;
class CLedDotUI;
class LedPicture;
class QLabel;

class MousePage final : public DevicePage {
    Q_OBJECT
  public:
    MousePage(DeviceHub& hub, CZentrelMouseDevice& mouse, QWidget* parent = nullptr);

    CZentrelMouseDevice& Mouse() { return mouse_; }
    // The snapshot shown last.
    const MouseSnapshot& State() const { return state_; }
    CDeviceProfileUI* ProfileBar() const { return bar_; }
    // The lighting preview on the mouse picture.
    LedPicture* Picture() const { return ledPicture_; }

  signals:
    // An edit finished on the device's queue (for tests and the busy display).
    void editDone(int saved, int sent);
    // A profile was applied to the mouse (the key data result: 0 sent).
    void profileApplied(int keyData);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void DoShowSnapshot(const SnapshotPtr& snapshot) override;
    void DoShowFrame() override;
    void DoShowStatus(const StatusRecord& record) override;
    bool DoHandleNotify(const Notification& n) override;
    void DoSelectFeatureTab(int tab) override;

    void ShowState(const MouseSnapshot& state);
    void ShowStageRules();
    // Runs an edit on the mouse's queue; a later edit with the same field
    // replaces one that has not started yet. writesDevice: false for values
    // kept in the profile only.
    void Edit(const std::string& field, std::function<MouseCommit(CZentrelMouseDevice&)> edit,
              bool writesDevice = true);
    void ShowEditResult(const MouseCommit& c, bool writesDevice);
    // A note in the hint line below the page, for a few seconds.
    void ShowHint(const QString& text, bool ok);
    void ShowDefaultHint();
    // The DPI values the sensor takes, lowest and highest.
    std::pair<int, int> DpiRange() const;
    void ShowDpiText(int stage, int level);
    void SelectOption(const QString& prefix, int count, int selected);
    void ShowSettingsPage(int page);
    void CommitPointerValues();
    void ApplyProfile(int index);
    void ReloadProfile();
    void ProfileDone(int keyData, const KeyDataMessage& message);

    CZentrelMouseDevice& mouse_;
    CDeviceProfileUI* bar_ = nullptr;
    QVector<CLedDotUI*> leds_;
    LedPicture* ledPicture_ = nullptr;
    MouseSnapshot state_;
    QString pendingNote_;  // said in front of the next edit's result
    QTimer hintReset_;
    QString hintId_ = "device_tishi_info";  // what the hint line says between results     // puts
                                            // the hint line back after an edit's result
    static constexpr int kEditResultShownMs = 5000;
};
