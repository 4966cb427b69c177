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
#include "shell/settings_page.h"

class CDeviceProfileUI;
class CLedDotUI;
class CShootControlUI;
class KeyEditorHost;
class MacroEditorHost;
class LedPicture;
class QLabel;

class MousePage final : public SettingsPage {
    Q_OBJECT
  public:
    MousePage(DeviceHub& hub, CZentrelMouseDevice& mouse, QWidget* parent = nullptr);

    CZentrelMouseDevice& Mouse() { return mouse_; }
    // The snapshot shown last.
    const MouseSnapshot& State() const { return state_; }
    CShootControlUI* ShootEditor() const { return shoot_; }
    KeyEditorHost* KeyEditor() const { return keys_; }
    MacroEditorHost* MacroEditor() const { return macros_; }
    // The lighting preview on the mouse picture.
    LedPicture* Picture() const { return ledPicture_; }

  signals:
    // The firing patterns were written to the mouse (its result: 1 taken).
    void shootDataSent(int result);

  private:
    void OnFeatureTabShown(int tab) override;
    void DoShowSnapshot(const SnapshotPtr& snapshot) override;
    void DoShowFrame() override;
    bool DoHandleNotify(const Notification& n) override;
    void DoRetranslate() override;
    QWidget* LedSelectPicture() const override;
    std::vector<QRect> LedRects() const override;

    void ShowState(const MouseSnapshot& state);
    void ShowStageRules();
    // Runs an edit on the mouse's queue; a later edit with the same field
    // replaces one that has not started yet. writesDevice: false for values
    // kept in the profile only.
    void Edit(const std::string& field, std::function<MouseCommit(CZentrelMouseDevice&)> edit,
              bool writesDevice = true);
    // The DPI values the sensor takes, lowest and highest.
    std::pair<int, int> DpiRange() const;
    void ShowDpiText(int stage, int level);
    void ShowSettingsPage(int page);
    void CommitPointerValues();
    // The shoot-data editor in its slot of the page, and its requests.
    void BuildShootEditor();
    // The macro editor in its slot of the macro tab.
    void BuildMacroEditor();
    void SendShootData();
    void ShowShootNotice(const QString& id, const QString& detail, bool ok);
    // The buttons' functions on the picture and in the key editor.
    void ShowButtonLabels();
    void OpenButton(int button);
    QString ButtonTitle(int button) const;

    CZentrelMouseDevice& mouse_;
    CShootControlUI* shoot_ = nullptr;
    KeyEditorHost* keys_ = nullptr;
    MacroEditorHost* macros_ = nullptr;
    int featureTab_ = 0;
    QVector<CLedDotUI*> leds_;
    LedPicture* ledPicture_ = nullptr;
    MouseSnapshot state_;
};
