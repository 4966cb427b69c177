/*
 * Gives the shell tests private user folders and ways to let Qt's event loop run while they wait.
 * UseTemporaryUserFolders points the XDG folders and TMPDIR at a new temporary folder. WaitFor and
 * Pump both drive the loop in 10 ms steps through ServeBriefly. DesktopKeyfileValue reads back
 * what the GSettings keyfile stored for GNOME's mouse group.
 */
#include "tests/shell/shell_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {
// Serves events for up to 10 ms, sleeping while there are none.
void ServeBriefly() {
    // A nested loop ended by a 10 ms single-shot timer. exec() serves posted events, timers and
    // socket activity in the meantime, instead of busy-waiting.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

TempDir UseTemporaryUserFolders() {
    TempDir folder("r730-shell-test");
    const std::string& base = folder.Path();
    for (const char* sub : {"/data", "/config", "/run", "/tmp"})
        mkdir((base + sub).c_str(), 0700);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    // Qt's temporary folder too: the single-instance socket is made there.
    setenv("TMPDIR", (base + "/tmp").c_str(), 1);
    return folder;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    // The condition is checked before any serving, so a condition that already holds returns at
    // once. At the deadline it is checked one last time after the final serve.
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        ServeBriefly();
    }
    return true;
}

void Pump(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        ServeBriefly();
}

QString DesktopKeyfileValue(const QString& key) {
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + "/glib-2.0/settings/keyfile");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // A line starting with '[' begins a group; keys are only taken while inside the GNOME
        // mouse group, so the same key in another group is ignored.
        if (line.startsWith('['))
            inGroup = line == "[org/gnome/desktop/peripherals/mouse]";
        else if (inGroup && line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return {};
}
