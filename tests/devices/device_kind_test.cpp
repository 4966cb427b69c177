// The kind table: every encoding of a kind leads back to its row, and a
// device object made and prepared through it is the one the program uses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devices/device_kind.h"
#include "devices/device_snapshot.h"
#include "devices/mouse_snapshot.h"
#include "devices/zentrel_mouse_device.h"
#include "profiles/data_folders.h"
#include "profiles/profile_list.h"
#include "tests/profiles/profile_test_support.h"

namespace {

struct KindCase {
    DeviceKind kind;
    const char* name;
    int typeRow, cableType, receiverType, listKind;
    const char* folder;
    int leds, keys;
    bool wireless;
};

constexpr KindCase kCases[] = {
    {DeviceKind::Mouse, "mouse", 0, 2, 6, profile_list::kKindMouse, "mouse", 15, 11, true},
    {DeviceKind::Keyboard, "keyboard", 1, 1, 9, profile_list::kKindKeyboard, "keyboard", 170, 170,
     false},
    {DeviceKind::MousePad, "mousepad", 2, 3, 0, profile_list::kKindMousePad, "MousePad", 15, 0,
     false},
    {DeviceKind::Headset, "headset", 3, 7, 0, profile_list::kKindHeadset, "HD", 13, 0, false},
};

TEST(DeviceKindTable, EveryEncodingLeadsToItsRowAndTheDeviceIsSetUpByIt) {
    for (const KindCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const DeviceKindRow& row = RowOf(c.kind);
        EXPECT_EQ(KindOfTypeRow(c.typeRow), &row);
        EXPECT_EQ(KindOfDeviceType(c.cableType), &row);
        if (c.receiverType != 0) {
            EXPECT_EQ(KindOfDeviceType(c.receiverType), &row);
        }
        EXPECT_EQ(KindOfProfileList(c.listKind), &row);
        EXPECT_EQ(KindOfName(c.name), &row);
        EXPECT_STREQ(row.FolderName(), c.folder);

        const std::unique_ptr<CZentrelUSBDevice> device = MakeDevice(row);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(&KindOf(*device), &row);
        EXPECT_EQ(device->DeviceType(), c.cableType);
        EXPECT_EQ(device->FolderName(), c.folder);
        EXPECT_EQ(device->LedCount(), static_cast<size_t>(c.leds));
        EXPECT_EQ(device->KeyCount(), static_cast<size_t>(c.keys));
        EXPECT_EQ(device->Wireless(), c.wireless);
        EXPECT_EQ(device->GetLibraryRow(), row.LibraryRow());
        // Its custom effects are read from the row their names come from.
        if (CBasicProfiledata* profile = device->ProfileData()) {
            EXPECT_EQ(profile->GetLibraryRow(), row.LibraryRow());
        }
        EXPECT_EQ(row.snapshot(*device)->kind, c.kind);
    }
    EXPECT_EQ(KindOfTypeRow(4), nullptr);
    EXPECT_EQ(KindOfTypeRow(-1), nullptr);
    EXPECT_EQ(KindOfDeviceType(0), nullptr);
    EXPECT_EQ(KindOfDeviceType(5), nullptr);
    EXPECT_EQ(KindOfName("Mouse"), nullptr);
    EXPECT_EQ(KindOfProfileList(0), nullptr);
}

// A new mouse object takes the profile the list selects: its settings come
// from that file, not from the first profile.
TEST(DeviceKindTable, PreparingAMouseLoadsTheSelectedProfile) {
    ScratchFolder data;
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    ProfileList list;
    list.SetDeviceKind(RowOf(DeviceKind::Mouse).profileListKind);
    list.SetProfilePaths(DeviceFolder("mouse"), DefaultDataFolder() + "mouse.Json");
    list.LoadProfileList();
    ASSERT_EQ(list.NewProfile(), profile_list::kAddDone);
    list.SelectProfile(1);
    const std::string selected = list.SelectedProfileId();
    ASSERT_FALSE(selected.empty());

    std::unique_ptr<CZentrelUSBDevice> device = MakeDevice(RowOf(DeviceKind::Mouse));
    PrepareDevice(*device);
    auto& mouse = static_cast<CZentrelMouseDevice&>(*device);
    EXPECT_EQ(mouse.Profile().GetProfilePath(), DeviceFolder("mouse") + selected + ".Json");
    EXPECT_FALSE(mouse.Stages().empty());
    // Its snapshot is not valid before the mouse itself was read.
    const auto snapshot = RowOf(DeviceKind::Mouse).snapshot(*device);
    EXPECT_FALSE(snapshot->valid);
    EXPECT_EQ(static_cast<const MouseSnapshot&>(*snapshot).stageCount,
              static_cast<int>(std::min<size_t>(mouse.Stages().size(), kSnapshotStages)));
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
