// MusicWnd: the music window. The user picks one of four audio styles, sets
// its red, green and blue levels (0-9) and names the styles; "okbtn" closes
// with 1 (the edited set is then taken), "closebtn" with 0 (nothing changes).
// The level display shows the 25 band levels while the window is open.
// Built from "music.ui" over a MusicStyleEditor.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

#include "profiles/music_style_editor.h"
#include "shell/notify_pump.h"

class CAudioRecordUI;

class MusicWnd : public QDialog {
    Q_OBJECT
  public:
    MusicWnd(QWidget* owner, const AudioStyleSet& set);
    QWidget* Content() const { return content_; }
    const AudioStyleSet& Set() const { return editor_.Set(); }
    // The band levels the companion's frames came to (shown on the display).
    void ShowBandLevels(const std::array<uint32_t, 25>& levels);
    CAudioRecordUI* LevelDisplay() const;
    void LanguageChanged();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Notify(const Notification& n);
    void ShowStyle();
    void ShowTabNames();

    QWidget* content_ = nullptr;
    NotifyPump pump_;
    MusicStyleEditor editor_;
};

// The default names of the four style rows in the language shown.
std::array<std::string, 4> MusicDefaultNames();
