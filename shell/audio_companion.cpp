/*
 * Drives the r730-audio helper process over the session bus. It tracks who wants audio frames
 * (keyboards showing effect 29 or 30, or the music window) and starts the program when frames are
 * wanted and the companion is absent. A bus-name watcher sets present_ when the companion appears
 * or leaves. Appeared sends the handshake in a fixed order, and Update then sends capture or pause
 * only when the wanted state changes. Every call is sent without waiting for an answer. Stop is
 * final: once stopped_ is set, Update and Appeared do nothing.
 */
#include "shell/audio_companion.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QStandardPaths>

#include "audio/companion/companion_protocol.h"
#include "link/debug_trace.h"

namespace {

// What commandSent reports for the style colour (no command of its own).
constexpr int kColourSent = 10;

int Code(CompanionCode code) {
    return static_cast<int>(code);
}

bool IsMusicEffect(int effect) {
    return effect == 29 || effect == 30;
}

}  // namespace

AudioCompanion::AudioCompanion(const QDBusConnection& bus, QString program, QObject* parent)
    : QObject(parent), bus_(bus), program_(std::move(program)) {
    // The companion writes straight to the application's own stdout and stderr.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A failure to start is logged once per object; other process errors are not reported
        // here.
        if (error != QProcess::FailedToStart || reportedFailure_)
            return;
        reportedFailure_ = true;
        DebugTrace("r730-audio not started: " + process_.errorString().toStdString());
    });
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // An exit after Stop, or a normal exit with code 0, is not logged.
        if (stopped_ || (status == QProcess::NormalExit && code == 0))
            return;
        DebugTrace("r730-audio ended with code " + std::to_string(code));
    });
    // Without a bus connection there is no watcher and no query, and StartProgram refuses to
    // launch, so the companion is never used.
    if (!bus_.isConnected())
        return;
    watcher_ = new QDBusServiceWatcher(kCompanionBusName, bus_,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // An empty new owner means the name was released: the companion is gone, so both
                // flags reset, and the next Update that finds frames wanted starts the program
                // again.
                if (owner.isEmpty()) {
                    present_ = false;
                    capturing_ = false;
                } else {
                    Appeared();
                }
            });
    // A companion left from an earlier run is taken over.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    ask << QString(kCompanionBusName);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<bool> reply = *w;
        // The check on present_ stops a second handshake when the watcher has already reported the
        // owner before this reply arrived.
        if (reply.isValid() && reply.value() && !present_)
            Appeared();
        w->deleteLater();
    });
}

AudioCompanion::~AudioCompanion() {
    Stop();
}

QString AudioCompanion::FindProgram() {
    // A name from the environment is returned unchecked; only the searched paths are tested for an
    // executable.
    const QString named = qEnvironmentVariable("R730_AUDIO_PROGRAM");
    if (!named.isEmpty())
        return named;
    const QString here = QCoreApplication::applicationDirPath();
    const QString found =
        QStandardPaths::findExecutable(kCompanionProgram, {here, here + "/../audio"});
    return found.isEmpty() ? QStandardPaths::findExecutable(kCompanionProgram) : found;
}

void AudioCompanion::KeyboardEffect(const void* keyboard, int effect) {
    // Keyboards are tracked by pointer identity only, so inserting one twice or removing an
    // unknown one changes nothing.
    if (IsMusicEffect(effect))
        musicKeyboards_.insert(keyboard);
    else
        musicKeyboards_.remove(keyboard);
    Update();
}

void AudioCompanion::KeyboardGone(const void* keyboard) {
    musicKeyboards_.remove(keyboard);
    Update();
}

void AudioCompanion::SetMusicWindowOpen(bool open) {
    musicWindow_ = open;
    Update();
}

void AudioCompanion::Update() {
    if (stopped_)
        return;
    if (present_) {
        // Commands go out only on a change. For example, when the last music keyboard leaves and
        // the window is closed, Wanted becomes false while capturing_ is true, so pause (2) is
        // sent once.
        if (Wanted() != capturing_) {
            capturing_ = Wanted();
            Command(Code(capturing_ ? CompanionCode::kCapture : CompanionCode::kPause), 0);
        }
        return;
    }
    // When the companion is absent, only a launch is tried; the handshake follows later, when its
    // bus name appears.
    if (Wanted())
        StartProgram();
}

void AudioCompanion::StartProgram() {
    // A process that is already starting or running is not launched a second time.
    if (process_.state() != QProcess::NotRunning || !bus_.isConnected())
        return;
    if (program_.isEmpty()) {
        if (!reportedFailure_)
            DebugTrace("r730-audio not found: the music lighting gets no audio");
        reportedFailure_ = true;
        return;
    }
    process_.start(program_, {});
}

void AudioCompanion::Appeared() {
    if (stopped_)
        return;
    present_ = true;
    Command(Code(CompanionCode::kConnect), static_cast<int>(QCoreApplication::applicationPid()));
    Command(Code(CompanionCode::kStartAfresh), 0);
    Command(Code(CompanionCode::kCapture), 0);
    // capturing_ is set after the capture command, so the Update below sends pause if nobody wants
    // frames any more.
    capturing_ = true;
    SendColour();
    Update();
}

void AudioCompanion::Command(int code, int value) {
    QDBusMessage call = QDBusMessage::createMethodCall(kCompanionBusName, kCompanionBusPath,
                                                       kCompanionBusInterface, "Command");
    call << code << value;
    // The bus is not allowed to launch the service by itself; only StartProgram starts the
    // companion.
    call.setAutoStartService(false);
    bus_.send(call);  // queued in order; the answer is not awaited
    emit commandSent(code, value);
}

void AudioCompanion::SendStyleColour(const AudioStyleSet& set) {
    colour_ = StyleColourToSend(set);
    if (present_)
        SendColour();
}

void AudioCompanion::SendColour() {
    if (!colour_)
        return;
    // Red, green, blue, then seven zeros: a block of 40 bytes.
    QList<int> block(10, 0);
    // Ten ints of 4 bytes each make the 40-byte block; only the first three carry values.
    block[0] = colour_->red;
    block[1] = colour_->green;
    block[2] = colour_->blue;
    QDBusMessage call = QDBusMessage::createMethodCall(kCompanionBusName, kCompanionBusPath,
                                                       kCompanionBusInterface, "SetStyleColour");
    call << QVariant::fromValue(block);
    call.setAutoStartService(false);
    bus_.send(call);
    DebugTrace("2222222222");
    emit commandSent(kColourSent, colour_->green);
}

void AudioCompanion::SendSlider(AudioChannel channel, int value) {
    if (present_)
        Command(Code(CompanionCode::kRed) + static_cast<int>(channel), value);
}

void AudioCompanion::Stop() {
    if (stopped_)
        return;
    // A present companion is told to quit itself; these commands go out before stopped_ is set.
    if (present_) {
        Command(Code(CompanionCode::kPause), 0);
        Command(Code(CompanionCode::kDisconnect), 0);
        Command(Code(CompanionCode::kQuit), 0);
    }
    // stopped_ is set before waiting, so the finished handler stays silent and later Updates are
    // ignored.
    stopped_ = true;
    if (process_.state() == QProcess::NotRunning)
        return;
    // A companion that never appeared on the bus cannot be told to quit, so it is terminated
    // instead.
    if (!present_)
        process_.terminate();
    // Waits at most one second, then kills the process and waits up to one more second.
    if (!process_.waitForFinished(1000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}
