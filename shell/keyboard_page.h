// The page of a keyboard: its picture with one key cap per key position (lit
// by the lighting preview through the position-to-LED map, labelled with the
// key's function), the profile bar, the feature tabs and the keyboard's
// settings: report rate, key repeat rate and delay, Windows-key lock, W-key
// mode and 6-key rollover. Every change goes to the device's queue as one
// edit (record -> profile -> save -> settings block where the keyboard keeps it).
#pragma once

#include <QVector>

#include <functional>
#include <string>

#include "devices/keyboard_snapshot.h"
#include "devices/zentrel_keyboard_device.h"
#include "shell/settings_page.h"

class CKeyCapUI;
class KeyEditorHost;
class MacroEditorHost;
class CKeyboardPictureUI;

// Keys typed in the window, and system-wide while that capture is on, drive
// the keyboard's reactive lighting for as long as `owner` lives, whether or
// not its page was built.
void AttachKeyboardKeyReactions(CZentrelKeyboardDevice& keyboard, QObject* owner);

class KeyboardPage final : public SettingsPage {
    Q_OBJECT
  public:
    KeyboardPage(DeviceHub& hub, CZentrelKeyboardDevice& keyboard, QWidget* parent = nullptr);

    CZentrelKeyboardDevice& Keyboard() { return keyboard_; }
    // The snapshot shown last.
    const KeyboardSnapshot& State() const { return state_; }
    // The cap of a key position (null for a position without a key).
    CKeyCapUI* KeyCap(size_t position) const;
    CKeyboardPictureUI* Picture() const { return picture_; }
    // The position whose cap was picked last (-1: none).
    int PickedKey() const { return picked_; }
    KeyEditorHost* KeyEditor() const { return keys_; }
    MacroEditorHost* MacroEditor() const { return macros_; }

  private:
    void DoShowSnapshot(const SnapshotPtr& snapshot) override;
    void DoShowFrame() override;
    bool DoHandleNotify(const Notification& n) override;
    void DoRetranslate() override;
    QWidget* LedSelectPicture() const override;
    std::vector<QRect> LedRects() const override;

    void BuildKeyCaps();
    // The macro editor in its slot of the macro tab.
    void BuildMacroEditor();
    void ShowKeyLabels();
    void PickKey(int position);
    void ShowPickedKey(int position);
    QString KeyTitle(int position) const;
    void ShowMusicSlider(const QString& name);
    void Edit(const std::string& field, std::function<DeviceCommit(CZentrelKeyboardDevice&)> edit,
              bool writesDevice = true);

    CZentrelKeyboardDevice& keyboard_;
    CKeyboardPictureUI* picture_ = nullptr;
    KeyEditorHost* keys_ = nullptr;
    MacroEditorHost* macros_ = nullptr;
    QVector<CKeyCapUI*> caps_;  // by position; null where there is no key
    KeyboardSnapshot state_;
    int picked_ = -1;
};
