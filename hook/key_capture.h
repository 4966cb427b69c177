// Key capture for the key assignment editor and the keyboard's reactive
// lighting. Two sources deliver the same thing, a key's set-1 scan code with
// its extended flag:
//  - in the window: the key events the program's windows receive (their
//    native scan codes are evdev codes + 8 on X11 and Wayland), on every
//    desktop and without permissions; keys the desktop keeps for itself
//    never arrive;
//  - system-wide: the keyboards of /dev/input/event*, when the user may read
//    them (EvdevKeyReader).
// Macro recording takes keys the same way and also reports mouse buttons:
// clicks in the program's windows, and the mice of /dev/input/event* when
// system-wide capture is on.
// Consumers connect to keyCaptured (and buttonCaptured). The editor claims the capture while its
// key field has focus (keys then stop at the capture); the reactive lighting
// only observes, from the window unless the user turned system-wide on.
#pragma once

#include <QObject>
#include <QPoint>

#include <chrono>
#include <cstdint>
#include <memory>

#include "hook/evdev_key_reader.h"

class QKeyEvent;
class QMouseEvent;

enum class KeyCaptureSource {
    kNone,
    kWindow,  // the program's own windows
    kSystem,  // the keyboards of /dev/input
};

class KeyCapture : public QObject {
    Q_OBJECT
  public:
    explicit KeyCapture(QObject* parent = nullptr);
    ~KeyCapture() override;

    // The editor's capture (on while its key field has focus): window keys
    // are taken and go no further; the keyboards of /dev/input are read too
    // when readable, and grabbed when `grab` was set.
    void Claim(bool on);
    bool Claimed() const { return claimed_; }
    // Macro recording: window keys are taken as by Claim, window mouse
    // buttons are seen (and passed on); with system-wide capture on, the
    // keyboards (grabbed when `grab` was set) and the mice of /dev/input are
    // read instead.
    void Record(bool on);
    bool Recording() const { return recording_; }
    // Observing for the reactive lighting: window keys are seen and passed on.
    void Observe(bool on);
    // The user's choice: read the keyboards of /dev/input for observing too,
    // and grab them while the editor captures.
    void SetSystemWide(bool on);
    bool SystemWide() const { return systemWide_; }
    void SetGrab(bool on) { grab_ = on; }
    // The folder whose event* nodes are read (tests point it elsewhere).
    void SetInputFolder(const std::string& folder) { inputFolder_ = folder; }

    KeyCaptureSource ActiveSource() const;
    // Whether some keyboard of /dev/input can be read by this user.
    bool SystemAccess() const;

    // A key event of a window, as the application filter sees it; true when
    // the capture took it. Public for tests that synthesize events.
    bool OnWindowKey(const QKeyEvent& event);
    // A mouse button press or release of a window while recording.
    void OnWindowButton(const QMouseEvent& event);

  signals:
    // A key pressed (or released) while capturing or observing: set-1 scan
    // code, flags bit 0 the extended flag.
    void keyCaptured(quint8 scanCode, quint32 flags, bool pressed);
    // A mouse button pressed or released while recording: its bit (0x01
    // left, 0x02 right, 0x04 middle, 0x08 back, 0x10 forward) and where on
    // the screen (the pointer's position then, for the mice of /dev/input).
    void buttonCaptured(quint8 button, bool pressed, QPoint globalPos);
    // The source changed (the page says which one is active).
    void sourceChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Update();
    void StartSystem(bool grab, bool mice);
    void StopSystem();

    bool claimed_ = false;
    bool recording_ = false;
    bool systemKeys_ = false;  // the reader reads keyboards
    bool systemMice_ = false;  // the reader reads mice
    bool observing_ = false;
    bool systemWide_ = false;
    bool grab_ = false;
    bool filterInstalled_ = false;
    std::string inputFolder_ = "/dev/input";
    std::unique_ptr<EvdevKeyReader> reader_;
};

// The program's one key capture.
KeyCapture& AppKeyCapture();
