// A device follows its profile files when another program (r730ctl) changed
// them while the application runs: another profile selected in the list, or
// the selected profile's document changed. Runs on the device's own thread.
#pragma once

class CZentrelUSBDevice;

// Loads the profile the list now selects, or the selected one again when its
// file no longer holds what the device has in memory, and shows it (the page
// asks for a snapshot). False when the files say what the device holds, or
// the kind keeps no profile; nothing is written to the device.
bool FollowProfileFiles(CZentrelUSBDevice& device);
