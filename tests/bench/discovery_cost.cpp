// Measures what the discovery thread costs while four simulated devices are
// present and nothing changes.
//   discovery_cost [SECONDS]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "link/discovery.h"
#include "sim/sim_device.h"

namespace {

// Counts from Start on, so the printed arrivals include the first pass's four claims.
class CountingSink : public DiscoverySink {
  public:
    void InterfaceArrived(int) override { ++arrivals; }
    void InterfaceRemoved(int) override { ++removals; }
    void FirstPassDone() override {}
    int arrivals = 0, removals = 0;
};

// User plus system time of the whole process, all threads, so the main thread's sleeping adds
// almost nothing.
double CpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror("getrusage");
        std::exit(1);
    }
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives atoi 0, which is raised to 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    SimulatedDevice mouse(SimKind::Mouse, {}), keyboard(SimKind::Keyboard, {}),
        pad(SimKind::MousePad, {}), headset(SimKind::Headset, {});
    for (SimulatedDevice* d : {&mouse, &keyboard, &pad, &headset})
        d->PlugCable();
    CountingSink sink;
    Discovery discovery(sink);
    discovery.Start();
    // This keeps the first pass's enumeration out of the measured window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first pass claims them
    const double before = CpuSeconds();
    // Snapshot taken so the report counts only enumerations inside the window.
    const int enumerations = discovery.EnumerationCount();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // For example, 0.06 s of CPU over 60 s prints 0.1000 % of one core.
    const double used = CpuSeconds() - before;
    std::printf(
        "discovery with four devices present for %d s: %.4f s of CPU (%.4f %% of one core), "
        "%d enumerations, %d arrivals, %d removals\n",
        seconds, used, 100.0 * used / seconds, discovery.EnumerationCount() - enumerations,
        sink.arrivals, sink.removals);
    // The single machine-read figure, in the same "result NAME VALUE" form the other benchmarks
    // print.
    std::printf("result discovery_pct %.4f\n", 100.0 * used / seconds);
    discovery.Stop();
    return 0;
}
