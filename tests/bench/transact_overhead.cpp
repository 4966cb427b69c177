// Measures what one Transact costs on the virtual transport beyond the pause
// the device protocol demands before the reply is read.
//   transact_overhead [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/command_frame.h"
#include "link/device_link.h"
#include "link/hid_path.h"
#include "link/result_codes.h"
#include "link/virtual_hid.h"

namespace {

// Report descriptor passed to the virtual bus together with the device's identifiers when main
// adds the device.
const std::vector<uint8_t> kDescriptor = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
    0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x01, 0x95, 0x3F, 0x91, 0x02, 0xC0};

// Answers every output report at once with a 64-byte input report. Its first byte is 4, byte 3
// copies byte 3 of the request (0 when the request is three bytes or shorter), and all other bytes
// are zero. Every report is accepted.
class EchoDevice : public VirtualHidResponder {
  public:
    VirtualWriteResult OnOutputReport(uint32_t id, const uint8_t* report, size_t length) override {
        uint8_t reply[64] = {4};
        reply[3] = length > 3 ? report[3] : 0;
        VirtualHidBus::Instance().SendInput(id, reply, sizeof reply);
        return VirtualWriteResult::Accepted;
    }
};

// Sets the link's pause before the read to pauseMs, sends the same frame `count` times and returns
// the median time per Transact minus the pause, in microseconds. For example, a 10412 us call with
// a 10 ms pause counts as 412. Any failed transaction ends the process, and the timeouts set here
// stay on the link.
double MedianOverheadUs(DeviceLink& link, int count, int pauseMs) {
    LinkTimeouts t;
    t.pauseBeforeReadMs = pauseMs;
    link.SetTimeouts(t);
    CommandFrame frame{};
    BuildFrame(frame, 0x05, 0, 0, nullptr, 0);
    uint8_t reply[64];
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        size_t n = 0;
        if (link.Transact(frame.data(), frame.size(), reply, sizeof reply, &n) != kResultOk) {
            std::fprintf(stderr, "transaction failed\n");
            std::exit(1);
        }
        const std::chrono::duration<double, std::micro> d =
            std::chrono::steady_clock::now() - start;
        us.push_back(d.count() - pauseMs * 1000.0);
    }
    std::sort(us.begin(), us.end());
    // main passes count of at least 1, so the vector is never empty here; for an even count the
    // upper of the two middle values is returned.
    return us[us.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const uint32_t id = VirtualHidBus::Instance().Add({0x320F, 0x226E, 0x126, 1, kDescriptor},
                                                      std::make_shared<EchoDevice>());
    DeviceLink link;
    const std::string path = MakeHidPath(VirtualHidBus::NodeName(id), 0x320F, 0x226E, 1, 0);
    if (!link.WiredInterface().Open(path, true, true, true, false)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    link.SetOpened(true);
    link.SetConnection(kConnectionCable);
    std::printf("median Transact overhead over %d frames, beyond the pause before the read:\n",
                count);
    const double paused = MedianOverheadUs(link, count, 10);
    // Runs after the paused measurement on the same link, so this call's SetTimeouts replaces the
    // 10 ms pause with none.
    const double unpaused = MedianOverheadUs(link, count, 0);
    std::printf("  with the 10 ms pause: %.1f us\n", paused);
    std::printf("  with no pause:        %.1f us\n", unpaused);
    // The pause result is printed as a fixed 10000, matching the 10 ms passed to the first
    // measurement.
    std::printf("result transact_overhead_us %.1f\nresult transact_pause_us 10000\n", paused);
    std::printf("result transact_overhead_nopause_us %.1f\n", unpaused);
    return 0;
}
