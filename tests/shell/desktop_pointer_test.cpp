// The pointer values applied to the desktop's GSettings (a keyfile here: the
// tests' main chooses that backend in temporary user folders).
#include <gtest/gtest.h>

#include "shell/desktop_pointer.h"
#include "tests/shell/shell_test_support.h"

namespace {

// Speed 10 maps to the desktop's 0 and each step is 0.1, clamped to -1..1: speed 1 gives -0.9, 0
// gives -1.0, and 40 would give 3.0 but gives 1.0.
TEST(DesktopPointer, SpeedMapsOntoTheDesktopsRange) {
    const struct {
        int speed;
        double desktop;
    } cases[] = {{10, 0.0}, {1, -0.9}, {5, -0.5}, {15, 0.5}, {20, 1.0}, {0, -1.0}, {40, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DesktopPointerSpeed(c.speed), c.desktop) << c.speed;
}

// Runs only where the schema is installed. A second apply replaces all three keys: speed 3 gives
// -0.7, and the boolean chooses the accel profile, with false as 'flat' and true as 'adaptive'.
TEST(DesktopPointer, ValuesReachTheDesktopSettings) {
    if (DesktopPointerSupport() == DesktopPointer::kNoSchema)
        GTEST_SKIP()
            << "GNOME's desktop settings schema is not installed (gsettings-desktop-schemas)";
    ASSERT_EQ(DesktopPointerSupport(), DesktopPointer::kApplied);
    ASSERT_EQ(ApplyDesktopPointer({15, 650, false}), DesktopPointer::kApplied);
    EXPECT_DOUBLE_EQ(DesktopKeyfileValue("speed").toDouble(), 0.5);
    EXPECT_EQ(DesktopKeyfileValue("double-click"), "650");
    EXPECT_EQ(DesktopKeyfileValue("accel-profile"), "'flat'");
    ASSERT_EQ(ApplyDesktopPointer({3, 200, true}), DesktopPointer::kApplied);
    EXPECT_DOUBLE_EQ(DesktopKeyfileValue("speed").toDouble(), -0.7);
    EXPECT_EQ(DesktopKeyfileValue("double-click"), "200");
    EXPECT_EQ(DesktopKeyfileValue("accel-profile"), "'adaptive'");
}

}  // namespace
