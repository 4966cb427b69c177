// r730ctl while r730cfg runs: the device commands are carried out by the
// application with its own (here simulated) devices; --simulate runs and runs
// without the application keep to themselves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <json/json.h>

#include "tests/cli/run_program.h"
#include "tests/cli/running_program.h"
#include "tests/private_bus.h"

namespace {

#ifdef R730CFG

// Sets an environment variable for the test's life.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

int Stage2Dpi() {
    const ProgramRun show = RunProgram(R730CTL, {"mouse", "show", "--json"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    return ParseJson(show.out)["stages"][2]["dpi"].asInt();
}

TEST(AppRoute, MouseCommandsGoThroughTheRunningApplication) {
    PrivateBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "no private session bus: " << bus.Why();
    TempFolder home;
    ASSERT_EQ(mkdir(home.File("runtime").c_str(), 0700), 0);
    const ScopedEnv data("XDG_DATA_HOME", home.File("data"));
    const ScopedEnv config("XDG_CONFIG_HOME", home.File("config"));
    const ScopedEnv runtime("XDG_RUNTIME_DIR", home.File("runtime"));
    const ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv trace("R730_TRACE", home.File("trace"));

    // Without the application, r730ctl looks for a mouse itself: there is none here.
    const ProgramRun alone = RunProgram(R730CTL, {"mouse", "dpi", "2", "1600"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_NE(alone.err.find("no mouse found"), std::string::npos) << alone.err;

    RunningProgram app(R730CFG, {"--simulate=mouse", "--hidden"});
    // The application's mouse is listed once it has read it (through the application).
    bool listed = false;
    for (int i = 0; i < 150 && !listed; ++i) {
        const ProgramRun list = RunProgram(R730CTL, {"list", "--json"});
        const Json::Value devices = ParseJson(list.out);
        listed = list.exitCode == 0 && devices.isArray() && devices.size() == 1 &&
                 devices[0]["kind"].asString() == "mouse";
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(listed) << ReadWholeFile(home.File("trace"));
    // monitor prints the application's interfaces: r730ctl opens none itself.
    const ProgramRun monitor = RunProgram(R730CTL, {"monitor", "--for", "0.5"});
    EXPECT_EQ(monitor.exitCode, 0) << monitor.err;
    EXPECT_EQ(monitor.out.rfind("+ 4 mouse command 320f:226e mi 1 col 2 cable ", 0), 0u)
        << monitor.out;
    EXPECT_NE(ReadWholeFile(home.File("trace"))
                  .find("r730ctl: monitor follows the running application's devices"),
              std::string::npos);

    const ProgramRun dpi = RunProgram(R730CTL, {"mouse", "dpi", "2", "1600"});
    EXPECT_EQ(dpi.exitCode, 0) << dpi.err;
    EXPECT_NE(dpi.out.find("1600"), std::string::npos) << dpi.out;
    EXPECT_EQ(Stage2Dpi(), 1600);
    // A usage error gives the same code and message as r730ctl's own.
    const ProgramRun wrong = RunProgram(R730CTL, {"mouse", "dpi", "9", "1600"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("r730ctl: "), std::string::npos) << wrong.err;
    EXPECT_NE(ReadWholeFile(home.File("trace"))
                  .find("r730ctl command for this program: mouse dpi 2 1600"),
              std::string::npos);

    // A recording reads the input devices in r730ctl (not in the application);
    // only the key data sent after it goes through the application.
    const ProgramRun record = RunProgram(
        R730CTL, {"mouse", "macro", "record", "0", "--device", "/nonexistent", "--for", "1"});
    EXPECT_NE(record.exitCode, 0);
    const ProgramRun sendKeys = RunProgram(R730CTL, {"mouse", "macro", "send-keys"});
    EXPECT_EQ(sendKeys.exitCode, 0) << sendKeys.err;
    const std::string traced = ReadWholeFile(home.File("trace"));
    EXPECT_EQ(traced.find("r730ctl command for this program: mouse macro record"),
              std::string::npos);
    EXPECT_NE(traced.find("r730ctl command for this program: mouse macro send-keys"),
              std::string::npos);

    // --simulate keeps to its own simulated mouse (and its own folder).
    {
        const ScopedEnv own("XDG_DATA_HOME", home.File("own"));
        const ProgramRun simulated =
            RunProgram(R730CTL, {"--simulate=mouse", "mouse", "dpi", "2", "800"});
        EXPECT_EQ(simulated.exitCode, 0) << simulated.err;
    }
    EXPECT_EQ(Stage2Dpi(), 1600);

    ASSERT_TRUE(app.Signal(SIGTERM));
    const ProgramRun ended = app.Wait();
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
}

#endif  // R730CFG

}  // namespace
