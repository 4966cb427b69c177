// The macro editor of the mouse and keyboard pages: the macro library as a
// list of names and the selected macro as a list of action rows, in the
// controls of the layout "macro_control.ui" (loaded by the page). A thin
// widget over MacroEditor: the controls mirror its state, the page's
// notifications reach it through HandleNotify, recorded input through
// OnKey/OnMouseButton, and what concerns the device (the delete with its key
// fix-up, writing macros and keys, the capture) goes to the page as signals.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/macro_editor.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;

class CMacroControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    // Chooses the file of an import (save false) or an export (save true);
    // an empty name cancels.
    using FileChooser = std::function<QString(bool save)>;
    // The millisecond tick recording measures with.
    using Clock = std::function<uint64_t()>;

    // content: the editor's layout, taken into this widget.
    CMacroControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);

    MacroEditor& Model() { return model_; }
    QWidget* Content() const { return content_; }
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The device's data folder: the library loaded and shown, nothing selected.
    void SetFolder(const std::string& folder);
    // The library may have changed on disk (another program, a profile
    // path): shown again, the selection kept when the macro is still there.
    void Refresh();
    // The selected macro was deleted: the first one is selected.
    void ShowAfterDelete();

    // A notification of one of the editor's controls; false when not the editor's.
    bool HandleNotify(const QString& type, const QString& name);
    // A command of the action menu (its item's name).
    bool HandleMenu(const QString& name);
    // The menu of an action row, as a right click opens it (for tests).
    QMenu* ActionMenu() const { return menu_; }

    // Recorded input (while recording): a key (set-1 scan code, flags bit 0
    // extended) and a mouse button (its bit) with the widget under the
    // pointer, so that the click on the stop button is left out.
    void OnKey(uint8_t scanCode, uint32_t flags, bool pressed);
    void OnMouseButton(uint8_t button, bool pressed, QWidget* under);
    bool Recording() const { return model_.Recording(); }
    // Stops a recording as the stop button does (the page went away, the device left).
    void StopRecording();

    void Retranslate();

  signals:
    // The library's names changed (create, rename, import).
    void macroNamesChanged();
    // The user confirmed nothing yet: the page asks and deletes macro `index`.
    void deleteRequested(int index);
    // Macros and keys are to be written to the device.
    void writeToDeviceRequested();
    // Recording starts (true) or ends (false): the page claims the capture.
    void recordingChanged(bool on);
    // A message for the user: a language id, with a value for its %d when hasValue.
    void messageRequested(const QString& id, int value, bool hasValue);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Bind();
    void BuildMenu();
    void ShowNames();
    void ShowRows();
    void ShowDelays();
    void ShowState();
    void ShowRecordingLook(bool on);
    QWidget* MakeRow(const MacroAction& action, int row);
    void SaveRows();
    void SaveAfterEdit(bool changed);
    void StartRecording(MacroTiming timing, MacroRecordMode mode);
    MacroTiming RecordedTiming() const;
    void Create();
    void Rename();
    void Import();
    void Export();
    void OnDelayEdited(QLineEdit* edit);
    QString Text(const QString& id) const;
    uint64_t Now() const;

    QWidget* content_ = nullptr;
    TextLookup text_;
    MacroEditor model_;
    FileChooser chooseFile_;
    Clock clock_;
    QMenu* menu_ = nullptr;
    QWidget* nameTab_ = nullptr;
    QListWidget* names_ = nullptr;
    QListWidget* actions_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QLineEdit* fixedTime_ = nullptr;
    QCheckBox* constantOption_ = nullptr;
    QWidget* actionLayout_ = nullptr;
    QWidget* moveLayout_ = nullptr;
    QWidget* actionEdit_ = nullptr;
    QWidget* delayEdit_ = nullptr;
    QAbstractButton* start_ = nullptr;
    QAbstractButton* stop_ = nullptr;
    QAbstractButton* exportButton_ = nullptr;
    QAbstractButton* deleteButton_ = nullptr;
    QAbstractButton* renameButton_ = nullptr;
};
