// `r730ctl keyboard macro record` against real evdev devices: a uinput
// keyboard and mouse produce a known sequence with known gaps while the
// command records them; the saved macro holds the right events, types,
// buttons and delays (measured ones within a tolerance), and the auto-repeat
// and Caps Lock events are left out. Needs /dev/uinput (the kernel test's
// guest); skipped where it cannot be opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/uinput.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "cli/macro_command.h"
#include "profiles/json_file_util.h"
#include "tests/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A uinput device with these keys (and, for a mouse, relative axes).
class UinputDevice {
  public:
    // Any failure in open, setup or create leaves fd_ at -1, so Ok() is false and the test skips
    // instead of failing.
    UinputDevice(const char* name, const std::vector<int>& keys, bool pointer) {
        fd_ = open("/dev/uinput", O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        ioctl(fd_, UI_SET_EVBIT, EV_KEY);
        ioctl(fd_, UI_SET_EVBIT, EV_SYN);
        for (int code : keys)
            ioctl(fd_, UI_SET_KEYBIT, code);
        if (pointer) {
            ioctl(fd_, UI_SET_EVBIT, EV_REL);
            ioctl(fd_, UI_SET_RELBIT, REL_X);
            ioctl(fd_, UI_SET_RELBIT, REL_Y);
        }
        uinput_setup setup{};
        setup.id.bustype = BUS_USB;
        std::strncpy(setup.name, name, UINPUT_MAX_NAME_SIZE - 1);
        if (ioctl(fd_, UI_DEV_SETUP, &setup) != 0 || ioctl(fd_, UI_DEV_CREATE) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        // The event node is found by probing eventN under the device's sysfs directory for N from
        // 0 to 63. The first match gives the /dev/input path; with no match path_ stays empty and
        // Ok() is false.
        char sysname[64] = {};
        if (ioctl(fd_, UI_GET_SYSNAME(sizeof sysname), sysname) >= 0)
            for (int i = 0; i < 64 && path_.empty(); ++i)
                if (access((std::string("/sys/devices/virtual/input/") + sysname + "/event" +
                            std::to_string(i))
                               .c_str(),
                           F_OK) == 0)
                    path_ = "/dev/input/event" + std::to_string(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the node appears
    }
    // Only a device that was actually created is destroyed and closed.
    ~UinputDevice() {
        if (fd_ >= 0) {
            ioctl(fd_, UI_DEV_DESTROY);
            close(fd_);
        }
    }
    bool Ok() const { return fd_ >= 0 && !path_.empty(); }
    const std::string& Path() const { return path_; }
    // One key event (value 0 up, 1 down, 2 repeat) and its report.
    void Send(int code, int value) {
        // Each key event is followed by SYN_REPORT so that readers receive it as one complete
        // report. A short write fails the test, but ASSERT_EQ returns only from Send.
        input_event events[2]{};
        events[0].type = EV_KEY;
        events[0].code = static_cast<uint16_t>(code);
        events[0].value = value;
        events[1].type = EV_SYN;
        events[1].code = SYN_REPORT;
        ASSERT_EQ(write(fd_, events, sizeof events), static_cast<ssize_t>(sizeof events));
    }

  private:
    int fd_ = -1;
    std::string path_;
};

int ElapsedMs(Clock::time_point from, Clock::time_point to) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// argv points into the strings of words, which live until RunMacroCommand returns.
int RunKeyboardMacro(std::vector<std::string> words, std::FILE* out, std::FILE* err) {
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return RunMacroCommand("keyboard", static_cast<int>(argv.size()), argv.data(), 0, out, err);
}

TEST(MacroRecordVm, KeysAndButtonsOfRealInputDevices) {
    std::vector<int> keys;
    // Codes 1 to 127 cover every key sent below: A, B, Caps Lock and Esc.
    for (int code = 1; code < 128; ++code)
        keys.push_back(code);
    UinputDevice keyboard("test keyboard", keys, false);
    UinputDevice mouse("test mouse", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA}, true);
    if (!keyboard.Ok() || !mouse.Ok())
        GTEST_SKIP() << "no /dev/uinput here";
    // Pointing XDG_DATA_HOME at a temporary directory keeps the macro that "new" creates out of
    // the real data directory; the output of "new" goes to sink.
    TempDir data("r730-vm-data");
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    std::FILE* sink = std::tmpfile();
    ASSERT_EQ(RunKeyboardMacro({"new"}, sink, stderr), 0);

    // The command says "recording" on its error stream once it reads the devices.
    int errPipe[2];
    // The error stream is a pipe so the test can wait for "recording". Making it unbuffered lets
    // that word arrive as soon as it is printed rather than when the stream is flushed.
    ASSERT_EQ(pipe(errPipe), 0);
    std::FILE* err = fdopen(errPipe[1], "w");
    std::setvbuf(err, nullptr, _IONBF, 0);
    std::FILE* out = std::tmpfile();
    int code = -1;
    std::thread recorder([&] {
        code = RunKeyboardMacro({"record", "0", "--timing", "measured", "--device", keyboard.Path(),
                                 mouse.Path(), "--until-key", "esc", "--json"},
                                out, err);
        // Closing err ends the write side, so the drain loop after join reaches end of file.
        std::fclose(err);
    });
    std::string said;
    char buffer[256];
    // If the recorder ends or fails before saying "recording", read returns 0 or -1 and the
    // assertion stops, printing what was said so far.
    while (said.find("recording") == std::string::npos) {
        const ssize_t n = read(errPipe[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << said;
        said.append(buffer, static_cast<size_t>(n));
    }

    // A held for a while with auto-repeat, a pause, clicks, Caps Lock, B, Esc.
    std::vector<Clock::time_point> at;
    // A time stamp is taken just before each event that should be recorded, giving eight stamps
    // for eight events. Repeats (value 2) get no stamp because they are expected to be dropped.
    at.push_back(Clock::now());
    keyboard.Send(KEY_A, 1);
    for (int i = 0; i < 5; ++i) {
        Sleep(30);
        keyboard.Send(KEY_A, 2);
    }
    Sleep(30);
    at.push_back(Clock::now());
    keyboard.Send(KEY_A, 0);
    Sleep(300);
    at.push_back(Clock::now());
    mouse.Send(BTN_LEFT, 1);
    Sleep(100);
    at.push_back(Clock::now());
    mouse.Send(BTN_LEFT, 0);
    Sleep(100);
    at.push_back(Clock::now());
    mouse.Send(BTN_SIDE, 1);
    Sleep(50);
    at.push_back(Clock::now());
    mouse.Send(BTN_SIDE, 0);
    // Caps Lock gets no stamp because it is expected to be left out. The gap that side up's delay
    // should match is therefore the 150 ms up to B down.
    keyboard.Send(KEY_CAPSLOCK, 1);
    keyboard.Send(KEY_CAPSLOCK, 0);
    Sleep(150);
    at.push_back(Clock::now());
    keyboard.Send(KEY_B, 1);
    Sleep(50);
    at.push_back(Clock::now());
    keyboard.Send(KEY_B, 0);
    Sleep(50);
    // Esc is the --until-key stop and does not appear in the expected events.
    keyboard.Send(KEY_ESC, 1);
    recorder.join();
    // Drains what is left in the pipe until the closed write side gives end of file.
    while (read(errPipe[0], buffer, sizeof buffer) > 0) {
    }
    close(errPipe[0]);
    ASSERT_EQ(code, 0);

    // The command wrote to out, so the file is rewound before it is read back.
    std::rewind(out);
    std::string text;
    while (std::fgets(buffer, sizeof buffer, out))
        text += buffer;
    std::fclose(out);
    std::fclose(sink);
    const Json::Value result = CJsonFileUtil::ParseJson(text);
    const Json::Value& events = result["events"];
    ASSERT_EQ(events.size(), 8u) << text;
    struct Expected {
        int type;
        const char* action;
        int button;
    };
    // The entries follow the order sent: A down and up, left down and up, side down and up, B down
    // and up.
    const Expected expected[8] = {{10, "down", 4}, {10, "up", 4}, {1, "down", 1},  {1, "up", 1},
                                  {1, "down", 8},  {1, "up", 8},  {10, "down", 5}, {10, "up", 5}};
    constexpr int kToleranceMs = 60;
    for (Json::ArrayIndex i = 0; i < 8; ++i) {
        EXPECT_EQ(events[i]["type"].asInt(), expected[i].type) << i;
        EXPECT_EQ(events[i]["action"].asString(), expected[i].action) << i;
        EXPECT_EQ(events[i]["button"].asInt(), expected[i].button) << i;
        // Each delay is compared with the gap to the next stamp. For event 0 that is six 30 ms
        // sleeps, about 180 ms. For event 1 it is the 300 ms pause, so a recorded delay from 240
        // to 360 ms passes.
        if (i + 1 < 8) {
            const int gap = ElapsedMs(at[i], at[i + 1]);
            std::printf("event %u: recorded delay %d ms, gap sent %d ms\n", i,
                        events[i]["delay"].asInt(), gap);
            EXPECT_NEAR(events[i]["delay"].asInt(), gap, kToleranceMs) << i;
        } else {
            // B up is the last recorded event, so it carries no delay.
            EXPECT_EQ(events[i]["delay"].asInt(), 0);
        }
    }
}

}  // namespace
