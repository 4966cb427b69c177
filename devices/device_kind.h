// The device kinds as data: one row per kind with every number and name the
// program gives it, the factory of its device object and the one sequence
// that prepares a new device object before its link opens. The application,
// r730ctl and the tests make and prepare device objects only through it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CZentrelUSBDevice;
struct DeviceSnapshot;

enum class DeviceKind { Mouse, Keyboard, MousePad, Headset };

struct DeviceKindRow {
    DeviceKind kind;
    const char* cliName;  // r730ctl's word: "mouse", "keyboard", "mousepad", "headset"
    int typeRow;          // the row of the device-type and page tables
    int cableType;        // device type of its own interfaces (1, 2, 3, 7)
    int receiverType;     // device type through its receiver (9, 6), 0 without one
    int profileListKind;  // the profile list's kind code
    int entryKind;        // the picture kind of its device-list entry
    // The device object (not yet set up).
    std::unique_ptr<CZentrelUSBDevice> (*make)();
    // Takes the profile file name the profile list selects (null: the kind keeps none).
    void (*takeProfileId)(CZentrelUSBDevice& device, const std::string& id);
    // What its page and r730ctl show, copied from the device on its own thread.
    std::shared_ptr<const DeviceSnapshot> (*snapshot)(CZentrelUSBDevice& device);

    // From the device-type and page tables of the supported devices.
    const char* FolderName() const;  // "mouse", "keyboard", "MousePad", "HD"
    const char* LibraryName() const;
    int LibraryRow() const;
    int LedCount() const;
    int KeyCount() const;
    bool Wireless() const;
    // Answers the status command: the wireless kinds (battery) and the mouse
    // pad (the phone lying on it).
    bool ReportsStatus() const;
};

inline constexpr size_t kDeviceKindCount = 4;
const std::array<DeviceKindRow, kDeviceKindCount>& DeviceKinds();
const DeviceKindRow& RowOf(DeviceKind kind);
// The row of a device-type table row, of a device type (cable or receiver),
// of a profile-list kind code, of an r730ctl word; null when there is none.
const DeviceKindRow* KindOfTypeRow(int typeRow);
const DeviceKindRow* KindOfDeviceType(int deviceType);
const DeviceKindRow* KindOfProfileList(int profileListKind);
const DeviceKindRow* KindOfName(std::string_view cliName);
// The row of a device object (by its device-type row).
const DeviceKindRow& KindOf(const CZentrelUSBDevice& device);

// A device object of the kind, with the kind's counts, folder, library and
// flags set.
std::unique_ptr<CZentrelUSBDevice> MakeDevice(const DeviceKindRow& kind);
// Sets the kind's counts, folder, library and flags on a device object.
void SetUpDevice(CZentrelUSBDevice& device, const DeviceKindRow& kind);
// What a new device object needs before its link opens: its page map, the
// profile the profile list selects, its paths, its libraries and that profile.
void PrepareDevice(CZentrelUSBDevice& device);
