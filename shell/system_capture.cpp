#include "shell/system_capture.h"

#include <QSettings>

#include "hook/key_capture.h"
#include "shell/language.h"

namespace {
constexpr const char* kKey = "SYSTEM_WIDE_CAPTURE";
}  // namespace

bool SystemCaptureChosen() {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    return settings.value(kKey, false).toBool();
}

bool StoreSystemCapture(bool on) {
    QSettings settings(SettingsFilePath(), QSettings::IniFormat);
    settings.setValue(kKey, on);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void ApplySystemCapture(bool on) {
    KeyCapture& capture = AppKeyCapture();
    capture.SetSystemWide(on);
    // Observing reads the keyboards only while system-wide is on; without
    // it the window's own keys reach the reactive lighting directly.
    capture.Observe(on);
}
