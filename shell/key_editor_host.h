// The key assignment editor on a device page: its layout in the page's
// "KeySetControlItem", the picked key opened in it, each edit stored at the
// key on the device's queue (the key list saved in the profile), "save to
// device" sending the macros and keys with its message, and the key field's
// capture. The page relabels its keys from the snapshot that follows.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "profiles/profile_records.h"

class CKeySetControlUI;
class CZentrelUSBDevice;
class DeviceHub;
class QWidget;

class KeyEditorHost : public QObject {
    Q_OBJECT
  public:
    // Runs on the device's queue: key `key` of `device` gets `assignment`;
    // 0 saved, else an errno value.
    using StoreKey =
        std::function<int(CZentrelUSBDevice& device, size_t key, const KeyAssignment& assignment)>;

    // content: the page's layout; deviceKind 1 keyboard, 2 mouse.
    KeyEditorHost(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* content, int deviceKind,
                  StoreKey store, QObject* parent);
    ~KeyEditorHost() override;

    CKeySetControlUI* Editor() const { return editor_; }
    // The key picked on the picture: its entry shown in the editor.
    void OpenKey(int key, const KeyEntry& entry, const QString& title);
    void SetMacroNames(const std::vector<std::string>& names);
    // The page's notifications; true when the editor took it.
    bool HandleNotify(const QString& type, const QString& name);
    // The language changed.
    void Retranslate();
    // "Save to device": the macros the keys use and the key table, with the
    // message for the result (also after the macro editor's edits).
    void SaveToDevice();

  signals:
    // An edit of key `key` was stored (0) or not (an errno value).
    void keyStored(int key, int saved);
    // The key data was sent: the result and the message shown ("" none).
    void keyDataSent(int r, const QString& message);

  protected:
    bool event(QEvent* event) override;

  private:
    void Store(int key, const KeyEntry& entry);
    void Capture(bool on);
    void ShowCaptureSource();
    void OnKey(quint8 scanCode, quint32 flags, bool pressed);

    DeviceHub& hub_;
    CZentrelUSBDevice& device_;
    StoreKey store_;
    CKeySetControlUI* editor_ = nullptr;
    int editedKey_ = -1;  // the key stored last
    KeyAssignment editedDefault_;
    bool capturing_ = false;
};
