// The system-wide capture against a real evdev keyboard: a uinput keyboard
// types keys, the reader reports their set-1 codes, a grab keeps them from a
// second reader, and the grab ends on Stop and after its time limit. Needs
// /dev/uinput (the kernel test's guest); skipped where it cannot be opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "hook/evdev_key_reader.h"

namespace {

class VirtualKeyboard {
  public:
    VirtualKeyboard() {
        fd_ = open("/dev/uinput", O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        ioctl(fd_, UI_SET_EVBIT, EV_KEY);
        ioctl(fd_, UI_SET_EVBIT, EV_SYN);
        for (int code = 1; code < 128; ++code)
            ioctl(fd_, UI_SET_KEYBIT, code);
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        std::strcpy(setup.name, "test keyboard");
        if (ioctl(fd_, UI_DEV_SETUP, &setup) != 0 || ioctl(fd_, UI_DEV_CREATE) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        char name[64] = {};
        if (ioctl(fd_, UI_GET_SYSNAME(sizeof name), name) >= 0) {
            // The event node of the new input device.
            for (int i = 0; i < 64 && path_.empty(); ++i) {
                const std::string dir = std::string("/sys/devices/virtual/input/") + name +
                                        "/event" + std::to_string(i);
                if (access(dir.c_str(), F_OK) == 0)
                    path_ = "/dev/input/event" + std::to_string(i);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the node appears
    }
    ~VirtualKeyboard() {
        if (fd_ >= 0) {
            ioctl(fd_, UI_DEV_DESTROY);
            close(fd_);
        }
    }
    bool Ok() const { return fd_ >= 0 && !path_.empty(); }
    const std::string& Path() const { return path_; }
    void Tap(uint16_t code) {
        for (int value : {1, 0}) {
            input_event e[2]{};
            e[0].type = EV_KEY;
            e[0].code = code;
            e[0].value = value;
            e[1].type = EV_SYN;
            e[1].code = SYN_REPORT;
            ASSERT_EQ(write(fd_, e, sizeof e), static_cast<ssize_t>(sizeof e));
        }
    }

  private:
    int fd_ = -1;
    std::string path_;
};

// Key events another reader of the node gets within `ms`.
int EventsSeen(int fd, int ms) {
    int keys = 0;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
        input_event e[16];
        const ssize_t n = read(fd, e, sizeof e);
        if (n <= 0)
            break;
        for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i)
            keys += e[i].type == EV_KEY ? 1 : 0;
    }
    return keys;
}

TEST(EvdevKeyReader, ReportsSetOneCodesGrabsAndReleases) {
    VirtualKeyboard keyboard;
    if (!keyboard.Ok())
        GTEST_SKIP() << "no /dev/uinput here";
    const std::vector<std::string> found = EvdevKeyReader::ReadableKeyboards();
    ASSERT_NE(std::find(found.begin(), found.end(), keyboard.Path()), found.end());

    std::mutex m;
    std::condition_variable cv;
    std::vector<SetOneKey> pressed;
    EvdevKeyReader reader;
    ASSERT_EQ(reader.Start(
                  {keyboard.Path()},
                  [&](const EvdevKey& k) {
                      if (!k.pressed)
                          return;
                      std::lock_guard lock(m);
                      pressed.push_back(k.key);
                      cv.notify_all();
                  },
                  true, std::chrono::seconds(10)),
              0);
    EXPECT_EQ(reader.GrabbedCount(), 1u);
    const int other = open(keyboard.Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EventsSeen(other, 0);

    // Right Ctrl, keypad Enter, Up, Caps Lock (let through), A.
    for (int code : {KEY_RIGHTCTRL, KEY_KPENTER, KEY_UP, KEY_CAPSLOCK, KEY_A})
        keyboard.Tap(static_cast<uint16_t>(code));
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(
            cv.wait_for(lock, std::chrono::seconds(5), [&] { return pressed.size() >= 4; }));
    }
    EXPECT_EQ(pressed,
              (std::vector<SetOneKey>{{0x1D, true}, {0x1C, true}, {0x48, true}, {0x1E, false}}));
    EXPECT_EQ(EventsSeen(other, 200), 0);  // grabbed: the second reader got nothing

    reader.Stop();
    EXPECT_EQ(reader.GrabbedCount(), 0u);
    keyboard.Tap(KEY_B);
    EXPECT_EQ(EventsSeen(other, 500), 2);  // released: it reaches others again

    // A grab ends by itself after its limit while reading goes on.
    ASSERT_EQ(reader.Start(
                  {keyboard.Path()}, [](const EvdevKey&) {}, true, std::chrono::milliseconds(100)),
              0);
    EXPECT_EQ(reader.GrabbedCount(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(reader.GrabbedCount(), 0u);
    keyboard.Tap(KEY_C);
    EXPECT_EQ(EventsSeen(other, 500), 2);
    reader.Stop();
    close(other);
}

}  // namespace
