/*
 * Keeps the single program-wide music lighting object reachable through AppMusicLighting(), owns
 * the audio style settings and opens the music window. When a companion exists, the constructor
 * wires hub snapshots and entry visibility to it. Load reads the file and sends the current style
 * colour. OpenMusicWindow and Closed bracket each window's life: the companion is told the window
 * is open, and an OK close stores, sends and saves the edited set.
 */
#include "shell/music_lighting.h"

#include <QWidget>

#include "devices/keyboard_snapshot.h"
#include "link/debug_trace.h"
#include "shell/audio_companion.h"
#include "shell/device_hub.h"
#include "shell/music_wnd.h"
#include "shell/ui_handoff.h"

namespace {

MusicLighting* g_musicLighting = nullptr;

}  // namespace

MusicLighting* AppMusicLighting() {
    return g_musicLighting;
}

MusicLighting::MusicLighting(DeviceHub& hub, QWidget* owner, AudioCompanion* companion,
                             std::string defaultFile, std::string userFile, QObject* parent)
    : QObject(parent),
      owner_(owner),
      companion_(companion),
      settings_(std::move(defaultFile), std::move(userFile)) {
    // The last constructed instance is the one registered; the destructor clears the pointer only
    // while it still points here, so destroying an older instance leaves a newer one registered.
    g_musicLighting = this;
    if (!companion_)
        return;
    // The keyboards' effects decide whether the companion captures.
    connect(&hub, &DeviceHub::snapshotReady, this,
            [this](CZentrelUSBDevice* device, const SnapshotPtr& snapshot) {
                TakeHandOff();
                // Only valid keyboard snapshots forward a light effect; other device kinds and
                // invalid snapshots are ignored.
                if (snapshot && snapshot->kind == DeviceKind::Keyboard && snapshot->valid)
                    companion_->KeyboardEffect(
                        device, static_cast<const KeyboardSnapshot&>(*snapshot).lightEffect);
            });
    connect(&hub, &DeviceHub::entryShown, this, [this](CZentrelUSBDevice* device, bool shown) {
        if (!shown)
            companion_->KeyboardGone(device);
    });
}

MusicLighting::~MusicLighting() {
    if (g_musicLighting == this)
        g_musicLighting = nullptr;
}

void MusicLighting::Load() {
    settings_.LoadAudioSettings();
    if (companion_)
        companion_->SendStyleColour(settings_.Current());
}

void MusicLighting::Reset() {
    settings_.ResetAudioSettings();
}

void MusicLighting::OpenMusicWindow() {
    // window_ is a QPointer, so it reads null once the window is deleted or cleared in Closed;
    // while it is set, a second call does nothing.
    if (window_)
        return;
    // Read again: r730ctl may have changed the styles since.
    settings_.LoadAudioSettings();
    auto* wnd = new MusicWnd(owner_, settings_.Current());
    wnd->setAttribute(Qt::WA_DeleteOnClose);
    wnd->setWindowModality(Qt::ApplicationModal);
    window_ = wnd;
    connect(wnd, &QDialog::finished, this, &MusicLighting::Closed);
    if (owner_ && owner_->isVisible()) {
        // A rect the size of the window is centred on the owner's frame, and its top-left corner
        // becomes the window's position.
        QRect place(QPoint(0, 0), wnd->size());
        place.moveCenter(owner_->frameGeometry().center());
        wnd->move(place.topLeft());
    }
    wnd->show();
    if (companion_)
        companion_->SetMusicWindowOpen(true);
}

void MusicLighting::Closed(int result) {
    if (companion_)
        companion_->SetMusicWindowOpen(false);
    // Only a result of 1 with the window still alive commits, and the set is read before
    // deleteLater runs.
    if (result == 1 && window_) {
        const AudioStyleSet set = window_->Set();
        settings_.SetCurrent(set);
        if (companion_)
            companion_->SendStyleColour(set);
        settings_.StoreAudioStyleSet(set);
        if (const int error = settings_.SaveAudioSettings(); error != 0)
            DebugTrace("AudioFile.json not saved: error " + std::to_string(error));
    }
    if (window_)
        window_->deleteLater();
    window_.clear();  // closed: another may open at once
    emit windowClosed(result);
}

void MusicLighting::Slider(AudioChannel channel, int value) {
    if (companion_)
        companion_->SendSlider(channel, value);
}

void MusicLighting::ShowBandLevels(const std::array<uint32_t, 25>& levels) {
    if (window_)
        window_->ShowBandLevels(levels);
}

MusicWnd* MusicLighting::Window() const {
    return window_;
}
