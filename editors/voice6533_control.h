// CVoice6533ControlUI: the headset's equaliser, microphone and monitoring
// editor. A thin widget over the headset's sound model (HeadsetSound, on the
// device's queue): its controls come from "voice6533_control.ui"; the page
// gets their notifications and posts the edits; this widget only shows.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "devices/headset_sound.h"

class CEqCurveUI;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class CVoice6533ControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    // content: the layout, taken into this widget.
    CVoice6533ControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);

    // Everything of the sound state, without raising notifications.
    void ShowState(const HeadsetSoundState& state);

    // Selects option t (1-13) after clearing all; any other t selects none and keeps 0.
    void ShowEqType(int type);
    int EqType() const { return eqType_; }
    void ShowCustomPanel(bool visible);
    void SetBand(int band, int gain);
    int GetBand(int band) const;  // -1 when the slider is missing
    void ShowMicOn(bool on);
    void SetMicLevel(int value);
    int GetMicLevel() const;
    void ShowMonitorOn(bool on);
    void SetMonitorLevel(int value);
    int GetMonitorLevel() const;
    QString GetNewName() const;
    void SetNewName(const QString& text);
    void AddCustomName(const QString& text);
    void SelectCustom(int index);  // selects and empties the name edit
    void RemoveCustom(int index);
    void ClearCustom();
    int CustomCount() const;
    int SelectedCustom() const;  // -1 none
    QString CustomName(int index) const;
    CEqCurveUI* Curve() const { return curve_; }

  private:
    QAbstractButton* Option(int type) const;
    void ShowWhy(const HeadsetSoundState& state);

    QWidget* content_;
    TextLookup text_;
    int eqType_ = 0;
    QSlider* bands_[10] = {};
    QWidget* customPanel_ = nullptr;
    QComboBox* names_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QAbstractButton* micOn_ = nullptr;
    QSlider* micLevel_ = nullptr;
    QLabel* micValue_ = nullptr;
    QLabel* micDb_ = nullptr;
    QAbstractButton* monitorOn_ = nullptr;
    QSlider* monitorLevel_ = nullptr;
    QLabel* monitorValue_ = nullptr;
    QLabel* monitorDb_ = nullptr;
    QLabel* why_ = nullptr;
    CEqCurveUI* curve_ = nullptr;
};
