// Measurements of the desktop application with simulated devices (not a test).
// Each prints what it found, then one "result NAME VALUE" line per figure for
// tests/bench/all.sh.
//   gui_bench startup   time from start to the main window on screen with the
//                       four simulated devices, and resident memory once shown
//   gui_bench stall     the UI thread while DPI edits are committed on a mouse
//                       with realistic timing (1 ms per frame): the longest gap
//                       between the ticks of a 1 ms timer, the thread's own CPU
//                       time within that gap and the time it waited for the
//                       program's locks there, and the most CPU time and lock
//                       wait of any one gap. The gap also measures the
//                       machine's scheduler; the CPU time and the lock wait are
//                       what the program itself spends.
//   gui_bench exit      a second gui_bench process shows a mouse whose writes
//                       are never answered and has edits queued behind the
//                       stalled one; the time from SIGTERM to that process
//                       being reaped (waitpid)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "devices/zentrel_mouse_device.h"
#include "link/lock_wait.h"
#include "shell/device_hub.h"
#include "shell/language.h"
#include "shell/main_window.h"
#include "shell/mouse_page.h"
#include "shell/skin.h"
#include "sim/sim_faults.h"
#include "sim/sim_world.h"
#include "tests/shell/shell_test_support.h"

extern char** environ;

namespace {

const auto kStart = std::chrono::steady_clock::now();

double MsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStart)
        .count();
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

int64_t Nanoseconds(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) {
        std::perror("clock_gettime");
        std::exit(1);
    }
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::unique_ptr<SimWorld> PlugSimulated(const char* list, bool realistic) {
    std::vector<SimDeviceSpec> specs;
    std::string error;
    if (!ParseSimulateList(list, specs, error))
        return nullptr;
    auto world = std::make_unique<SimWorld>(std::move(specs));
    if (!world->PlugAll())
        return nullptr;
    if (realistic)
        if (SimulatedDevice* mouse = world->Device(SimKind::Mouse))
            mouse->SetRealisticTiming(true);
    return world;
}

void SetUpLanguage() {
    AppLanguage().LoadTable(SkinFolder() + "../DefaultData/Language.config");
    AppLanguage().Apply(0, SkinFolder());
}

int Startup() {
    auto world = PlugSimulated("mouse,keyboard,mousepad,headset", false);
    if (!world)
        return 1;
    qApp->setStyleSheet(LoadStyleSheet());
    SetUpLanguage();
    DeviceHub hub;
    CMainWnd window(hub, MainWindowOptions{false, false});
    hub.Start();
    if (!WaitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                 10000)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    const double shownMs = MsSinceStart();
    Pump(1000);  // the devices are read and the pages filled meanwhile
    const double rssMb = double(ResidentKb()) / 1024.0;
    std::printf("start-up to window shown: %.0f ms\nresident memory 1 s after: %.1f MB\n", shownMs,
                rssMb);
    std::printf("result gui_startup_ms %.1f\nresult gui_rss_mb %.1f\n", shownMs, rssMb);
    hub.Stop();
    return 0;
}

// One gap between two ticks of the UI thread's timer.
struct Gap {
    int64_t wallNs = 0;  // the gap itself
    int64_t busyNs = 0;  // the UI thread's CPU time within it
    int64_t lockNs = 0;  // its wait for the program's locks within it
};

int Stall() {
    auto world = PlugSimulated("mouse@both", true);
    if (!world)
        return 1;
    SetUpLanguage();
    DeviceHub hub;
    CMainWnd window(hub, MainWindowOptions{false, false});
    hub.Start();
    auto page = [&] { return window.MousePageOf(window.Current()); };
    if (!WaitFor([&] { return page() && page()->State().valid; }, 10000))
        return 1;
    Pump(1000);  // the window's first paints and the page's start-up are not edits

    // A 1 ms timer on the UI thread. At each tick: the wall clock, the thread's
    // CPU clock and its lock-wait total.
    Gap last{Nanoseconds(CLOCK_MONOTONIC), Nanoseconds(CLOCK_THREAD_CPUTIME_ID),
             int64_t(ThreadLockWaitNs())};
    Gap longest, busiest, mostWaited;
    auto mark = [&] {
        const Gap now{Nanoseconds(CLOCK_MONOTONIC), Nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                      int64_t(ThreadLockWaitNs())};
        const Gap gap{now.wallNs - last.wallNs, now.busyNs - last.busyNs, now.lockNs - last.lockNs};
        if (gap.wallNs > longest.wallNs)
            longest = gap;
        if (gap.busyNs > busiest.busyNs)
            busiest = gap;
        if (gap.lockNs > mostWaited.lockNs)
            mostWaited = gap;
        last = now;
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, mark);
    int done = 0;
    QObject::connect(page(), &MousePage::editDone, [&](int, int) { ++done; });
    tick.start(1);
    double slowestEdit = 0;
    const int edits = 20;
    for (int i = 0; i < edits; ++i) {
        auto* edit = page()->Content()->findChild<QLineEdit*>(QString("DPI_edit_%1").arg(i % 7));
        edit->setText(QString::number(800 + 100 * i));
        QElapsedTimer editClock;
        editClock.start();
        emit edit->editingFinished();  // what leaving the field does, on the UI thread
        mark();
        if (!WaitFor([&] { return done == i + 1; }, 10000))
            return 1;
        slowestEdit = std::max(slowestEdit, double(editClock.nsecsElapsed()) / 1e6);
    }
    tick.stop();
    auto ms = [](int64_t ns) { return double(ns) / 1e6; };
    std::printf("%d DPI edits committed (profile saved, block written to the mouse)\n", edits);
    std::printf("slowest edit, device thread: %.1f ms\n", slowestEdit);
    std::printf(
        "longest UI gap: %.2f ms, of which the UI thread ran %.3f ms and waited for our locks "
        "%.3f ms\n",
        ms(longest.wallNs), ms(longest.busyNs), ms(longest.lockNs));
    std::printf("busiest gap: the UI thread ran %.3f ms of a %.2f ms gap\n", ms(busiest.busyNs),
                ms(busiest.wallNs));
    std::printf("longest wait for our locks in one gap: %.3f ms\n", ms(mostWaited.lockNs));
    std::printf("result stall_gap_ms %.3f\n", ms(longest.wallNs));
    std::printf("result stall_gap_busy_ms %.3f\n", ms(longest.busyNs));
    std::printf("result stall_gap_lockwait_ms %.3f\n", ms(longest.lockNs));
    std::printf("result stall_max_busy_ms %.3f\n", ms(busiest.busyNs));
    std::printf("result stall_max_busy_gap_ms %.3f\n", ms(busiest.wallNs));
    std::printf("result stall_max_lockwait_ms %.3f\n", ms(mostWaited.lockNs));
    hub.Stop();
    return 0;
}

// ---- exit with a stalled device ----

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_stopPipe[1], &byte, 1);
}

// The child: a mouse that answers nothing while four edits wait for it; says
// "stalled" on stdout, then ends on SIGTERM as r730cfg does.
int ExitChild() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_stopPipe) != 0) {
        std::perror("socketpair");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, nullptr) != 0) {
        std::perror("sigaction");
        return 1;
    }
    auto world = PlugSimulated("mouse", false);
    if (!world)
        return 1;
    SetUpLanguage();
    DeviceHub hub;
    CMainWnd window(hub, MainWindowOptions{false, false});
    QSocketNotifier stop(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(g_stopPipe[0], &byte, 1);
        window.Exit();
    });
    hub.Start();
    auto page = [&] { return window.MousePageOf(window.Current()); };
    if (!WaitFor([&] { return page() && page()->State().valid; }, 10000)) {
        std::fprintf(stderr, "the mouse page was not shown\n");
        return 1;
    }
    SimFaults faults;
    faults.noReply = true;
    world->Device(SimKind::Mouse)->SetCableFaults(faults);
    DeviceQueue* queue = hub.QueueOf(window.Current());
    const uint64_t before = queue->Started();
    for (const char* name : {"polling_rate_option_1", "Silent_Altitude_option_1", "Ripple_option_1",
                             "Linear_Calibration_option_1"})
        if (auto* option = page()->Content()->findChild<QAbstractButton*>(name))
            option->click();
    if (!WaitFor([&] { return queue->Started() > before; }, 10000)) {
        std::fprintf(stderr, "no edit started\n");
        return 1;
    }
    Pump(100);  // the first transfer is waiting for its reply now
    std::printf("stalled\n");
    std::fflush(stdout);
    const int code = qApp->exec();
    if (!hub.Stop()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    world->UnplugAll();
    return code;
}

int Exit() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char self[] = "/proc/self/exe";
    char mode[] = "exit-child";
    char* args[] = {self, mode, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "posix_spawn: %s\n", std::strerror(spawned));
        return 1;
    }
    // Waits for "stalled" (at most 30 s).
    std::string said;
    char buffer[256];
    pollfd readable{out[0], POLLIN, 0};
    while (said.find("stalled\n") == std::string::npos) {
        const int ready = poll(&readable, 1, 30000);
        const ssize_t n = ready > 0 ? read(out[0], buffer, sizeof buffer) : -1;
        if (n <= 0) {
            std::fprintf(stderr, "the child did not get its mouse stalled\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        said.append(buffer, size_t(n));
    }
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        std::perror("pidfd_open");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
    if (kill(pid, SIGTERM) != 0) {
        std::perror("kill");
        return 1;
    }
    pollfd ended{pidfd, POLLIN, 0};
    const bool inTime = poll(&ended, 1, 10000) == 1;
    const int64_t end = Nanoseconds(CLOCK_MONOTONIC);
    if (!inTime)
        kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        std::perror("waitpid");
        return 1;
    }
    close(pidfd);
    close(out[0]);
    if (!inTime) {
        std::fprintf(stderr, "the process did not end within 10 s of SIGTERM\n");
        return 1;
    }
    const double ms = double(end - start) / 1e6;
    std::printf("SIGTERM to process ended (a stalled mouse, edits queued): %.1f ms, status %d\n",
                ms, WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    std::printf("result exit_ms %.1f\n", ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit")
        return Exit();  // no window of its own: it measures a child
    const TempDir userFolders = UseTemporaryUserFolders();
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (mode == "startup")
        return Startup();
    if (mode == "stall")
        return Stall();
    if (mode == "exit-child")
        return ExitChild();
    std::fprintf(stderr, "usage: gui_bench startup|stall|exit\n");
    return 2;
}
