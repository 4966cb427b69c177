/*
 * Finds the headset's ALSA card by walking udev's sound devices and matching the USB vendor and
 * product ids of each card's USB parent, and separately watches the sound subsystem for card
 * events. FindHeadsetCard creates and releases its own udev context on each call. SoundCardMonitor
 * keeps a context and a netlink monitor for its lifetime, and Fd and Drain report nothing when
 * setup failed.
 */
#include "audio/headset_card.h"

#include <libudev.h>

#include <cstdlib>
#include <cstring>

#include "link/debug_trace.h"

namespace {

unsigned HexAttribute(udev_device* device, const char* name) {
    const char* text = udev_device_get_sysattr_value(device, name);
    // The ids are parsed as hex text; a missing attribute gives 0.
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 16)) : 0;
}

}  // namespace

HeadsetCard FindHeadsetCard(uint16_t vendor, uint16_t product) {
    HeadsetCard found;
    // Starts with the no-card reason so every path that finds nothing returns one; a match clears
    // it.
    found.why = "hs_audio_unavailable_card";
    udev* u = udev_new();
    if (!u) {
        DebugTrace("udev is not available: the headset's sound card cannot be looked for");
        found.why = "hs_audio_unavailable_udev";
        return found;
    }
    udev_enumerate* e = udev_enumerate_new(u);
    if (e && udev_enumerate_add_match_subsystem(e, "sound") >= 0 &&
        udev_enumerate_scan_devices(e) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
            udev_device* card = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
            if (!card)
                continue;
            const char* sysname = udev_device_get_sysname(card);
            const char* number = udev_device_get_sysattr_value(card, "number");
            // The parent is owned by the card's device object.
            udev_device* usb =
                udev_device_get_parent_with_subsystem_devtype(card, "usb", "usb_device");
            // Only nodes named card* count, which skips the pcm and control nodes that share the
            // subsystem.
            if (sysname && std::strncmp(sysname, "card", 4) == 0 && number && usb &&
                HexAttribute(usb, "idVendor") == vendor &&
                HexAttribute(usb, "idProduct") == product) {
                found.number = std::atoi(number);
                found.why.clear();
            }
            udev_device_unref(card);
            // Stops at the first match; the card is released first, and the parent belongs to it.
            if (found.number >= 0)
                break;
        }
    }
    if (e)
        udev_enumerate_unref(e);
    udev_unref(u);
    return found;
}

SoundCardMonitor::SoundCardMonitor() {
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_)
        return;
    // If the filter or receiving fails, the monitor is dropped but the udev context is kept for
    // the destructor to release.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "sound", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        DebugTrace("the sound card monitor could not be started");
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
}

SoundCardMonitor::~SoundCardMonitor() {
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

int SoundCardMonitor::Fd() const {
    return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

bool SoundCardMonitor::Drain() {
    bool changed = false;
    if (!monitor_)
        return false;
    // Reads until receive returns nothing, emptying what is queued.
    while (udev_device* d = udev_monitor_receive_device(monitor_)) {
        const char* sysname = udev_device_get_sysname(d);
        // An event on any card* node counts, whatever its action; other sound nodes are read and
        // ignored.
        if (sysname && std::strncmp(sysname, "card", 4) == 0)
            changed = true;
        udev_device_unref(d);
    }
    return changed;
}
