// The pointer values of a mouse profile applied to the desktop's own settings
// where a standard one exists. Covered: desktops that read GNOME's
// "org.gnome.desktop.peripherals.mouse" through GSettings (GNOME, and those
// built on its settings such as Budgie and Pantheon): pointer speed
// ("speed"), pointer precision ("accel-profile": adaptive or flat) and the
// double-click time ("double-click"). The wheel's lines and page scrolling
// have no standard setting there and stay in the profile only, as everything
// does on other desktops. Toolkit-free.
#pragma once

#include <string>

struct PointerValues {
    int speed = 10;  // 1-20, 10 the desktop's default speed
    int doubleClickMs = 500;
    bool precision = true;  // the pointer accelerates with the hand's speed
};

enum class DesktopPointer {
    kApplied,    // written to the desktop's settings
    kNoSchema,   // the desktop settings schema (or one of its keys) is not installed
    kNoBackend,  // GSettings keeps values in memory only: nothing would read them
    kRefused,    // the desktop refused a value (a key locked by the administrator)
};

// Whether the values can be applied here (the answer is kept after the first call).
DesktopPointer DesktopPointerSupport();
// Writes the values when supported; the support otherwise.
DesktopPointer ApplyDesktopPointer(const PointerValues& values);
// The desktop's speed (-1 to 1) for a speed of 1-20 (10 gives 0).
double DesktopPointerSpeed(int speed);
