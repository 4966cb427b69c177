// A device bound to its queue's thread refuses to be worked from another
// thread (Debug builds stop; the sanitizer builds are Debug builds).
#include <gtest/gtest.h>

#include <thread>

#include "devices/device_kind.h"
#include "devices/device_queue.h"
#include "devices/zentrel_mouse_device.h"

namespace {

TEST(DeviceThreadDeathTest, AnOperationOffTheBoundThreadIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<CZentrelUSBDevice> device = MakeDevice(RowOf(DeviceKind::Mouse));
    auto& mouse = static_cast<CZentrelMouseDevice&>(*device);
    DeviceQueue queue;
    mouse.BindToThread(queue.ThreadId());
    int read = 1;
    EXPECT_TRUE(queue.RunAndWait([&] { read = mouse.ReadMouseSettings(); }));
    EXPECT_EQ(read, 0);  // no link: nothing to read, but on the right thread
    EXPECT_DEBUG_DEATH(mouse.ReadMouseSettings(), "off its device's thread");

    mouse.BindToThread({});  // unbound: any thread
    EXPECT_EQ(mouse.ReadMouseSettings(), 0);
}

}  // namespace
