// The main window's music lighting: the audio style set (the user's
// "AudioFile.json", made from the shipped default), the music window, and
// the audio companion, started while a keyboard shows a music effect or the
// music window is open. One for the program (AppMusicLighting()).
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "profiles/audio_settings.h"
#include "profiles/music_style_editor.h"

class AudioCompanion;
class DeviceHub;
class MusicWnd;
class QWidget;

class MusicLighting : public QObject {
    Q_OBJECT
  public:
    // `companion` may be null (no session bus): the window and the file still work.
    MusicLighting(DeviceHub& hub, QWidget* owner, AudioCompanion* companion,
                  std::string defaultFile, std::string userFile, QObject* parent = nullptr);
    ~MusicLighting() override;

    // The user's file is read (made from the default when missing); its style
    // colour goes to the companion.
    void Load();
    // A profile reset: the shipped styles replace the user's.
    void Reset();
    // "music_setting_btn": the music window, modal, at most one at a time.
    void OpenMusicWindow();
    MusicWnd* Window() const;
    // A red, green or blue slider of the keyboard page moved.
    void Slider(AudioChannel channel, int value);
    // The band levels after a companion frame (shown while the window is open).
    void ShowBandLevels(const std::array<uint32_t, 25>& levels);

    const AudioSettings& Settings() const { return settings_; }
    AudioCompanion* Companion() const { return companion_; }

  signals:
    // The music window closed (1: OK, 0: closed).
    void windowClosed(int result);

  private:
    void Closed(int result);

    QWidget* owner_;
    AudioCompanion* companion_;
    AudioSettings settings_;
    QPointer<MusicWnd> window_;
};

// The program's music lighting (null before main made it and after it went).
MusicLighting* AppMusicLighting();
