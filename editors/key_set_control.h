// The key assignment editor of the mouse and keyboard pages: the function of
// the key picked on the device picture, edited in the controls of the layout
// "key_set_control.ui" (loaded by the page). A thin widget over
// KeyAssignmentEditor: the controls mirror its state, the page's notifications
// reach it through HandleNotify, and what it builds goes to the page.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/key_assignment_editor.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

class CKeySetControlUI : public QWidget {
    Q_OBJECT
  public:
    // The text of a language id (the id itself when the language has none).
    using TextLookup = std::function<QString(const QString& id)>;

    // Makes the editor's layout as a child of the editor (null when it cannot).
    using ContentMaker = std::function<QWidget*(QWidget* editor)>;

    // content: the editor's layout, taken into this widget.
    CKeySetControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);
    // The layout made in place: a built widget tree moved into the editor
    // would be styled a second time.
    CKeySetControlUI(const ContentMaker& make, TextLookup text, QWidget* parent = nullptr);

    // Looks up the controls (a missing one is left out), fills the lists and
    // sets the device kind (1 keyboard: no DPI and no gun item). The panel
    // stays hidden until a key is opened.
    void Bind(int deviceKind);
    KeyAssignmentEditor& Model() { return model_; }
    QWidget* Content() const { return content_; }
    QLineEdit* KeyField() const { return keyField_; }

    void SetMacroNames(const std::vector<std::string>& names);
    // Opens a key: its entry shown, the panel visible; `title` names the key.
    void OpenKey(const KeyEntry& entry, const QString& title);
    // The open key's name and function above the controls.
    void SetTitle(const QString& title);
    // Which key is open (-1 none): the page's key index.
    int OpenedKey() const { return openedKey_; }
    void SetOpenedKey(int key) { openedKey_ = key; }
    // The device's factory settings were restored.
    void Reset();
    // "key_butt_keysave", "key_butt_keycancel" and "key_butt_prosave" usable
    // (while a macro is recorded) or not.
    void SetButtonsEnabled(bool on);
    // Says where captured keys come from, below the key field.
    void ShowCaptureSource(const QString& text);
    // A key from the capture: set-1 scan code, flags bit 0 extended.
    bool OnKeyCaptured(uint8_t scanCode, uint32_t flags);

    // A notification of one of the editor's controls (type and name as the
    // page's pump raises them); false when it is not the editor's.
    bool HandleNotify(const QString& type, const QString& name);
    // The language changed: the lists take the new texts.
    void Retranslate();

  signals:
    // ApplyKeyEdit: the entry to store at the open key.
    void applyRequested(int key, const KeyEntry& entry);
    // "key_butt_prosave": write the macros and keys to the device.
    void saveToDeviceRequested();
    // The key field gained (true) or lost (false) the focus: key capture.
    void captureRequested(bool on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Init();
    void FillLists();
    void Show();     // the model's controls into the widgets
    void Collect();  // the widgets into the model's controls
    void Apply();

    QWidget* content_ = nullptr;
    TextLookup text_;
    KeyAssignmentEditor model_;
    int openedKey_ = -1;
    bool bound_ = false;
    QWidget* panel_ = nullptr;
    QComboBox* function_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QComboBox* mouseButton_ = nullptr;
    QComboBox* tiltDirection_ = nullptr;
    QLineEdit* tiltCount_ = nullptr;
    QLineEdit* tiltDelay_ = nullptr;
    QLineEdit* tiltSpeed_ = nullptr;
    QComboBox* wheelDirection_ = nullptr;
    QLineEdit* wheelCount_ = nullptr;
    QLineEdit* wheelDelay_ = nullptr;
    QLineEdit* wheelSpeed_ = nullptr;
    QComboBox* dpi_ = nullptr;
    QLineEdit* fireInterval_ = nullptr;
    QLineEdit* fireCount_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QAbstractButton* modifiers_[5] = {};
    QComboBox* media_ = nullptr;
    QComboBox* system_ = nullptr;
    QComboBox* macro_ = nullptr;
    QComboBox* macroMode_ = nullptr;
    QWidget* repeatPanel_ = nullptr;
    QLineEdit* repeatCount_ = nullptr;
    QComboBox* gun_ = nullptr;
    QComboBox* combination_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QAbstractButton* proSave_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* captureSource_ = nullptr;
    QLabel* textTest_ = nullptr;
};
