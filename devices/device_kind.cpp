/*
 * Keeps the table of device kinds and answers lookups into it by enum, by device-type table row,
 * by cable or receiver device type, by profile-list kind code and by command-line word. A row's
 * position equals both its enum value and its device-type table row, and build-time checks hold
 * that, so RowOf and KindOfTypeRow index directly while the other lookups scan. Names, counts and
 * flags a row does not store are read from the supported-device type and page tables at that
 * shared row. MakeDevice creates and sets up an object; PrepareDevice then runs its steps in a
 * fixed order before the link opens.
 */
#include "devices/device_kind.h"

#include "devices/device_snapshot.h"
#include "devices/device_types.h"
#include "devices/headset_snapshot.h"
#include "devices/keyboard_snapshot.h"
#include "devices/mouse_pad_snapshot.h"
#include "devices/mouse_snapshot.h"
#include "devices/profile_apply.h"
#include "devices/zentrel_hs6533_device.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "devices/zentrel_mouse_pad_device.h"
#include "link/supported_devices.h"
#include "profiles/profile_list.h"

namespace {

// One factory per kind, each returning its concrete class as the device base; a row holds the
// matching one in its make pointer.
std::unique_ptr<CZentrelUSBDevice> MakeMouse() {
    return std::make_unique<CZentrelMouseDevice>();
}
std::unique_ptr<CZentrelUSBDevice> MakeKeyboard() {
    return std::make_unique<CZentrelKeyboardDevice>();
}
std::unique_ptr<CZentrelUSBDevice> MakeMousePad() {
    return std::make_unique<CZentrelMousePadDevice>();
}
std::unique_ptr<CZentrelUSBDevice> MakeHeadset() {
    return std::make_unique<CZentrelHS6533Device>();
}

// The static_cast holds only when the device's row matches its class, which SetUpDevice gives an
// object made by the same row's factory.
void MouseTakesProfileId(CZentrelUSBDevice& device, const std::string& id) {
    static_cast<CZentrelMouseDevice&>(device).SetProfileFileName(id);
}
void KeyboardTakesProfileId(CZentrelUSBDevice& device, const std::string& id) {
    static_cast<CZentrelKeyboardDevice&>(device).SetProfileFileName(id);
}
void MousePadTakesProfileId(CZentrelUSBDevice& device, const std::string& id) {
    static_cast<CZentrelMousePadDevice&>(device).SetProfileFileName(id);
}
void HeadsetTakesProfileId(CZentrelUSBDevice& device, const std::string& id) {
    static_cast<CZentrelHS6533Device&>(device).SetProfileFileName(id);
}

// Row order must follow DeviceKind and the device-type table, which RowsInTableOrder checks at
// build time; the mouse pad and headset have no receiver, so their receiverType is 0.
constexpr std::array<DeviceKindRow, kDeviceKindCount> kKinds = {{
    {DeviceKind::Mouse, "mouse", 0, kTypeMouse, kTypeMouseReceiver, profile_list::kKindMouse, 2,
     MakeMouse, MouseTakesProfileId, TakeMouseSnapshotShared},
    {DeviceKind::Keyboard, "keyboard", 1, kTypeKeyboard, kTypeKeyboardReceiver,
     profile_list::kKindKeyboard, 1, MakeKeyboard, KeyboardTakesProfileId,
     TakeKeyboardSnapshotShared},
    {DeviceKind::MousePad, "mousepad", 2, kTypeMousePad, 0, profile_list::kKindMousePad, 3,
     MakeMousePad, MousePadTakesProfileId, TakeMousePadSnapshotShared},
    {DeviceKind::Headset, "headset", 3, kTypeHeadset, 0, profile_list::kKindHeadset, 4, MakeHeadset,
     HeadsetTakesProfileId, TakeHeadsetSnapshotShared},
}};

const DevicePageRow& PageRow(const DeviceKindRow& k) {
    return kDevicePageTable[static_cast<size_t>(k.typeRow)];
}
// typeRow indexes the device-type table in range because of the two static_asserts below.
const DeviceTypeRow& TypeRow(const DeviceKindRow& k) {
    return kDeviceTypeTable[static_cast<size_t>(k.typeRow)];
}

// The tables agree with each other (checked when the program is built).
constexpr bool RowsInTableOrder() {
    // Fails the build when any row's typeRow or enum value differs from its position, e.g. a
    // keyboard row placed at index 0.
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].typeRow != static_cast<int>(i) || static_cast<size_t>(kKinds[i].kind) != i)
            return false;
    return true;
}
static_assert(RowsInTableOrder(), "kind rows follow the device-type table");
// Together with the loop above, this makes every typeRow from 0 to 3 a valid index into the
// device-type table.
static_assert(kDeviceKindCount == std::tuple_size_v<decltype(kDeviceTypeTable)>);

}  // namespace

const char* DeviceKindRow::FolderName() const {
    return TypeRow(*this).name;
}
const char* DeviceKindRow::LibraryName() const {
    return PageRow(*this).library;
}
int DeviceKindRow::LibraryRow() const {
    return TypeRow(*this).libraryRow;
}
int DeviceKindRow::LedCount() const {
    return PageRow(*this).leds;
}
int DeviceKindRow::KeyCount() const {
    return PageRow(*this).keys;
}
bool DeviceKindRow::Wireless() const {
    return PageRow(*this).wireless != 0;
}
// The mouse pad answers the status command even though it is not wireless.
bool DeviceKindRow::ReportsStatus() const {
    return Wireless() || kind == DeviceKind::MousePad;
}

const std::array<DeviceKindRow, kDeviceKindCount>& DeviceKinds() {
    return kKinds;
}

const DeviceKindRow& RowOf(DeviceKind kind) {
    // A direct index, valid because each enum value equals its row's position.
    return kKinds[static_cast<size_t>(kind)];
}

const DeviceKindRow* KindOfTypeRow(int typeRow) {
    // Any row outside the table, e.g. -1 or 4, gives null instead of an out-of-range index.
    if (typeRow < 0 || typeRow >= static_cast<int>(kKinds.size()))
        return nullptr;
    return &kKinds[static_cast<size_t>(typeRow)];
}

const DeviceKindRow* KindOfDeviceType(int deviceType) {
    for (const DeviceKindRow& k : kKinds)
        if (deviceType != 0 && (k.cableType == deviceType || k.receiverType == deviceType))
            return &k;
    return nullptr;
}

const DeviceKindRow* KindOfProfileList(int profileListKind) {
    for (const DeviceKindRow& k : kKinds)
        if (k.profileListKind == profileListKind)
            return &k;
    return nullptr;
}

const DeviceKindRow* KindOfName(std::string_view cliName) {
    for (const DeviceKindRow& k : kKinds)
        if (cliName == k.cliName)
            return &k;
    return nullptr;
}

// An object whose row lies outside the table falls back to the mouse row, so callers always get a
// row.
const DeviceKindRow& KindOf(const CZentrelUSBDevice& device) {
    const DeviceKindRow* k = KindOfTypeRow(device.Row());
    return k ? *k : kKinds[0];
}

void SetUpDevice(CZentrelUSBDevice& device, const DeviceKindRow& kind) {
    // The row is set first; KindOf later finds the kind through it.
    device.SetRow(kind.typeRow);
    device.SetLedCount(static_cast<size_t>(kind.LedCount()));
    device.SetKeyCount(static_cast<size_t>(kind.KeyCount()));
    device.SetWireless(kind.Wireless());
    device.SetFolderName(kind.FolderName());
    device.SetLibraryName(kind.LibraryName());
    device.SetLibraryRow(kind.LibraryRow());
}

std::unique_ptr<CZentrelUSBDevice> MakeDevice(const DeviceKindRow& kind) {
    std::unique_ptr<CZentrelUSBDevice> device = kind.make();
    // A factory that returns null gives null without any setup.
    if (device)
        SetUpDevice(*device, kind);
    return device;
}

// The steps run in this order: the page maps are built, the profile list's current profile file
// name is handed over, and only then are the paths set, the libraries loaded and the selected
// profile loaded.
void PrepareDevice(CZentrelUSBDevice& device) {
    const DeviceKindRow& kind = KindOf(device);
    device.BuildPage();
    device.BuildOwnPage();
    if (kind.takeProfileId) {
        ProfileList list;
        OpenDeviceProfileList(device, list);
        const std::string id = list.ProfileId(list.CurrentIndex());
        // An empty id leaves the device's profile file name as it was.
        if (!id.empty())
            kind.takeProfileId(device, id);
    }
    device.SetProfilePaths();
    device.LoadLibraries();
    device.LoadSelectedProfile();
}

// valid reflects whether the command link is open at this moment; kind-specific settings are left
// to each kind's own snapshot function.
std::shared_ptr<const DeviceSnapshot> TakeBasicSnapshot(CZentrelUSBDevice& device) {
    auto s = std::make_shared<DeviceSnapshot>(KindOf(device).kind);
    s->valid = device.CommandLink().Opened();
    s->throughReceiver = device.ThroughReceiver();
    return s;
}
