// CMagicControlUI: the headset's voice changer editor (on/off and four
// voices). A thin widget; its controls come from "magic_control.ui", the page
// gets their notifications and posts the edits.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "devices/headset_sound.h"

class QAbstractButton;
class QLabel;

class CMagicControlUI : public QWidget {
    Q_OBJECT
  public:
    using TextLookup = std::function<QString(const QString& id)>;
    CMagicControlUI(QWidget* content, TextLookup text, QWidget* parent = nullptr);

    void ShowState(const HeadsetSoundState& state);
    // Sets the option and shows the voice panel only while on.
    void ShowMagicOn(bool on);
    // Clears the four voices, then selects v when 1-4 (else keeps 0).
    void ShowVoice(int voice);
    int Voice() const { return voice_; }
    bool IsMagicOn() const;

  private:
    QWidget* content_;
    TextLookup text_;
    QAbstractButton* enable_ = nullptr;
    QWidget* panel_ = nullptr;
    QAbstractButton* voices_[kVoiceCount] = {};
    QLabel* why_ = nullptr;
    int voice_ = 0;
};
