// Key capture for the key assignment editor and the keyboard's reactive
// lighting. Two sources deliver the same thing, a key's set-1 scan code with
// its extended flag:
//  - in the window: the key events the program's windows receive (their
//    native scan codes are evdev codes + 8 on X11 and Wayland), on every
//    desktop and without permissions; keys the desktop keeps for itself
//    never arrive;
//  - system-wide: the keyboards of /dev/input/event*, when the user may read
//    them (EvdevKeyReader).
// Consumers connect to keyCaptured. The editor claims the capture while its
// key field has focus (keys then stop at the capture); the reactive lighting
// only observes, from the window unless the user turned system-wide on.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

#include "hook/evdev_key_reader.h"

class QKeyEvent;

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
    // Observing for the reactive lighting: window keys are seen and passed on.
    void Observe(bool on);
    // The user's choice: read the keyboards of /dev/input for observing too,
    // and grab them while the editor captures.
    void SetSystemWide(bool on) { systemWide_ = on; }
    void SetGrab(bool on) { grab_ = on; }
    // The folder whose event* nodes are read (tests point it elsewhere).
    void SetInputFolder(const std::string& folder) { inputFolder_ = folder; }

    KeyCaptureSource ActiveSource() const;
    // Whether some keyboard of /dev/input can be read by this user.
    bool SystemAccess() const;

    // A key event of a window, as the application filter sees it; true when
    // the capture took it. Public for tests that synthesize events.
    bool OnWindowKey(const QKeyEvent& event);

  signals:
    // A key pressed (or released) while capturing or observing: set-1 scan
    // code, flags bit 0 the extended flag.
    void keyCaptured(quint8 scanCode, quint32 flags, bool pressed);
    // The source changed (the page says which one is active).
    void sourceChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Update();
    void StartSystem(bool grab);
    void StopSystem();

    bool claimed_ = false;
    bool observing_ = false;
    bool systemWide_ = false;
    bool grab_ = false;
    bool filterInstalled_ = false;
    std::string inputFolder_ = "/dev/input";
    std::unique_ptr<EvdevKeyReader> reader_;
};

// The program's one key capture.
KeyCapture& AppKeyCapture();
