// The device list's synchronise checks drive the light synchronisation of the
// application's (simulated) devices.
#include "shell/light_sync_link.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "shell/device_entry.h"
#include "tests/shell/app_window_test.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Checks that the synchronise check on each device entry drives a LightSyncLink built on the
// fixture's hub and window. Ticking the mouse's and the keyboard's checks makes both members, both
// become synchronised and the group gets a colour. Unticking the keyboard lets it leave while the
// mouse stays. Unticking the mouse as well stops the link's thread.
class LightSyncLinkTest : public AppWindowTest {};

TEST_F(LightSyncLinkTest, TheChecksJoinAndLeaveTheSynchronisedGroup) {
    LightSyncLink link(*hub_, *window_);
    ASSERT_NO_FATAL_FAILURE(Plug("mouse,keyboard"));
    CDeviceOptionUI* mouseEntry = nullptr;
    CDeviceOptionUI* keyboardEntry = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Entries that are not shown are skipped. The scan repeats until one mouse entry and
            // one keyboard entry are found, for up to 8000 ms.
            for (auto* e : window_->Root()->findChildren<CDeviceOptionUI*>()) {
                if (!e->Shown())
                    continue;
                if (dynamic_cast<CZentrelMouseDevice*>(e->Device()))
                    mouseEntry = e;
                else if (dynamic_cast<CZentrelKeyboardDevice*>(e->Device()))
                    keyboardEntry = e;
            }
            return mouseEntry && keyboardEntry;
        },
        8000));
    CZentrelUSBDevice* mouse = mouseEntry->Device();
    CZentrelUSBDevice* keyboard = keyboardEntry->Device();
    // The mouse leads with its profile's effect (spectrum, a common effect).
    auto check = [](CDeviceOptionUI* entry) {
        return entry->findChild<QAbstractButton*>("synchro_device_select");
    };
    ASSERT_NE(check(mouseEntry), nullptr);
    ASSERT_NE(check(keyboardEntry), nullptr);
    EXPECT_TRUE(check(mouseEntry)->isVisibleTo(mouseEntry));
    // No check is ticked yet, so the link runs no thread.
    EXPECT_FALSE(link.Sync().ThreadRunning());

    check(mouseEntry)->click();
    check(keyboardEntry)->click();
    // Membership follows the click at once, while the devices report Synchronised only later,
    // hence the wait.
    EXPECT_TRUE(link.Sync().IsMember(*mouse));
    EXPECT_TRUE(link.Sync().IsMember(*keyboard));
    EXPECT_TRUE(WaitFor([&] { return mouse->Synchronised() && keyboard->Synchronised(); }));
    EXPECT_TRUE(link.Sync().Colour().has_value());

    // Unchecked: the keyboard plays its own effect again, the mouse stays.
    check(keyboardEntry)->click();
    EXPECT_TRUE(WaitFor([&] { return !keyboard->Synchronised(); }));
    EXPECT_TRUE(mouse->Synchronised());
    check(mouseEntry)->click();
    // The last member leaving ends the thread.
    EXPECT_TRUE(WaitFor([&] { return !link.Sync().ThreadRunning(); }));
    EXPECT_FALSE(mouse->Synchronised());
}

}  // namespace
