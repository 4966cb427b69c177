// The application's side of r730-audio, the audio companion: it is started
// while a keyboard shows a music effect (29 or 30) or the music window is
// open, and told on the session bus (org.r730cfg.Audio, Command(ii) and
// SetStyleColour(ai)) what to do: connect (0, with the application's process
// id), start afresh (3), capture (1) and the style colour when it appears;
// pause (2) when nobody wants its frames and capture (1) again when somebody
// does; a slider's red, green or blue (6, 7, 8); pause, disconnect and quit
// (2, 4, 5) when the application stops. Nothing here waits for the companion:
// every call is sent without waiting for its answer.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>

#include <optional>

#include "profiles/audio_settings.h"
#include "profiles/music_style_editor.h"

class QDBusServiceWatcher;

class AudioCompanion : public QObject {
    Q_OBJECT
  public:
    // `program`: the companion's executable ("" when none was found: the
    // music lighting then only misses its frames).
    AudioCompanion(const QDBusConnection& bus, QString program, QObject* parent = nullptr);
    ~AudioCompanion() override;

    // The companion's executable: R730_AUDIO_PROGRAM when set, else next to
    // the application, in the build tree's audio folder, or on PATH.
    static QString FindProgram();

    // What a keyboard shows (its lighting effect), and that it went.
    void KeyboardEffect(const void* keyboard, int effect);
    void KeyboardGone(const void* keyboard);
    void SetMusicWindowOpen(bool open);
    // Somebody wants the frames: a keyboard in effect 29 or 30, or the music window.
    bool Wanted() const { return musicWindow_ || !musicKeyboards_.isEmpty(); }
    // The companion's name has an owner on the bus.
    bool Present() const { return present_; }

    // The colour of the set's style (green 0 sent as 1); kept and sent again
    // whenever the companion appears.
    void SendStyleColour(const AudioStyleSet& set);
    // A red, green or blue slider of the keyboard page moved.
    void SendSlider(AudioChannel channel, int value);
    // Pause, disconnect, quit; waits up to one second for the companion to end.
    void Stop();

  signals:
    // A command went to the companion (code, value); the colour as code 10.
    void commandSent(int code, int value);

  private:
    void Update();
    void Appeared();
    void Command(int code, int value);
    void SendColour();
    void StartProgram();

    QDBusConnection bus_;
    QString program_;
    QDBusServiceWatcher* watcher_ = nullptr;
    QProcess process_;
    QSet<const void*> musicKeyboards_;
    bool musicWindow_ = false;
    bool present_ = false;
    bool capturing_ = false;
    bool reportedFailure_ = false;
    bool stopped_ = false;
    std::optional<AudioStyleColour> colour_;
};
