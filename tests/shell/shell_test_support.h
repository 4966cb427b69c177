// Helpers of the desktop application's tests.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "tests/temp_dir.h"

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and TMPDIR at a fresh
// temporary folder; returns it (keep it: the folder goes with it).
[[nodiscard]] TempDir UseTemporaryUserFolders();
// Serves the event loop until `done` holds or `ms` have passed; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);
// Serves the event loop for `ms`.
void Pump(int ms);
// A value of GNOME's mouse settings in the tests' GSettings keyfile (under
// XDG_CONFIG_HOME), as the keyfile writes it; empty when it holds none.
QString DesktopKeyfileValue(const QString& key);
