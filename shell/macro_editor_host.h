// The macro editor on a device page: its layout in the page's
// "MacroSetControlItem", the library of the device's data folder, the delete
// with its two questions and its key fix-up on the device's queue, the key
// data sent after the edits that need it (through the key editor's "save to
// device"), the capture while recording, and the device list, profile bar and
// key editor buttons the recording disables and enables.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "devices/key_data.h"
#include "devices/macro_delete.h"

class CMacroControlUI;
class CZentrelUSBDevice;
class DeviceHub;
class KeyEditorHost;

class MacroEditorHost : public QObject {
    Q_OBJECT
  public:
    // Runs on the device's queue: the device's delete with its key fix-up
    // (the question about the current keys was put already).
    using DeleteMacro = std::function<MacroDeleteOutcome(
        CZentrelUSBDevice& device, int index, const std::vector<std::string>& profilePaths,
        KeyDataResult* sent)>;
    // Whether a key of the current profile (as the page shows it) uses macro `index`.
    using KeysUseMacro = std::function<bool(int index)>;

    MacroEditorHost(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* content,
                    KeyEditorHost* keys, QWidget* profileBar, DeleteMacro erase,
                    KeysUseMacro keysUse, QObject* parent);
    ~MacroEditorHost() override;

    CMacroControlUI* Editor() const { return editor_; }
    bool HandleNotify(const QString& type, const QString& name);
    // The library names the device read (a snapshot): the editor follows a
    // library changed elsewhere.
    void ShowLibraryNames(const std::vector<std::string>& names);
    void Retranslate();

  signals:
    // A delete ended: its result (and the key data's, when it was sent).
    void macroDeleted(int result, int keyData);
    // A message was shown (its text).
    void messageShown(const QString& text);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Delete(int index);
    void ShowMessage(const QString& id, int value, bool hasValue);
    void SetRecording(bool on);
    void NamesChanged();

    DeviceHub& hub_;
    CZentrelUSBDevice& device_;
    KeyEditorHost* keys_ = nullptr;
    QWidget* profileBar_ = nullptr;
    DeleteMacro erase_;
    KeysUseMacro keysUse_;
    CMacroControlUI* editor_ = nullptr;
    bool recording_ = false;
    QPointer<QWidget> deviceList_;
    QWidget* content_ = nullptr;  // the page's layout  // the main window's "device_select_layout"
};
