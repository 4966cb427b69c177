/*
 * Watches a device's profile folder. Once changes stop for 300 ms, it asks the device's queue to
 * follow the profile files. When that reports a change, the `followed` callback runs on the UI
 * thread. `event` offers each event to HandleUiCall before QObject.
 */
#include "shell/profile_watch.h"

#include "devices/profile_follow.h"
#include "devices/zentrel_usb_device.h"
#include "link/debug_trace.h"
#include "shell/device_hub.h"
#include "shell/ui_handoff.h"

namespace {

constexpr int kSettleMs = 300;

}  // namespace

ProfileWatch::ProfileWatch(DeviceHub& hub, CZentrelUSBDevice& device,
                           std::function<void()> followed, QObject* parent)
    : QObject(parent), hub_(hub), device_(device), followed_(std::move(followed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &ProfileWatch::Check);
    // Files are replaced by renames: the folder changes, not the files.
    const QString folder = QString::fromStdString(device.ProfileFolder());
    // If the folder cannot be watched, this is only traced, and the callback never runs.
    if (!watcher_.addPath(folder))
        DebugTrace("the profile folder is not watched: " + folder.toStdString());
    // start() on a running single-shot timer restarts it, so only the last change of a burst calls
    // Check.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
}

bool ProfileWatch::event(QEvent* event) {
    return HandleUiCall(event) || QObject::event(event);
}

void ProfileWatch::Check() {
    // Raw pointers go into the queued work because it runs on the device's queue, away from this
    // object.
    CZentrelUSBDevice* device = &device_;
    ProfileWatch* watch = this;
    // The watch lives as long as the page, which outlives the device's queue.
    hub_.Post(
        device,
        [device, watch] {
            if (FollowProfileFiles(*device))
                RunOnUi(watch, [watch] {
                    // An empty callback is allowed; the change is then taken without a UI
                    // reaction.
                    if (watch->followed_)
                        watch->followed_();
                });
        },
        "follow profile files");
}
