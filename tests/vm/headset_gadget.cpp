// r730-headset-gadget: the simulated headset as a real USB device of the
// test virtual machine. Through gadgetfs on the emulated USB controller
// (dummy_hcd) it presents one device with the headset's ids: a USB audio
// class 1 function on interfaces 0-2, whose feature units (microphone level
// and mute, side tone level and mute) answer the host's control requests, and
// the simulated headset's HID interface at interface 3 (output reports arrive
// as SET_REPORT requests, input reports leave on the interrupt endpoint).
// The host's snd-usb-audio and usbhid drivers then make a sound card and a
// hidraw node of it. The audio state is written to the state file (one line:
// capture mute and volume, side tone mute and the volumes of its two channels,
// volumes in 1/256 dB) after every change. Runs until SIGINT or SIGTERM;
// closing the controller's file unplugs the device.
// Why gadgetfs: the kernel's own UAC1 function (usb_f_uac1) does not bind to
// the emulated controller, which has no isochronous endpoints ("udc
// dummy_udc.0: failed to start g1: -19"), and FunctionFS refuses audio class
// descriptors and hides the unit id of a request. gadgetfs takes any
// descriptors and hands over every class request whole.
//   r730-headset-gadget --state FILE [--gadgetfs DIR] [--simulate=headset]
// R730_GADGET_TRACE=1 prints every control request the host sends.
#include <dirent.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/gadgetfs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/virtual_hid.h"
#include "sim/sim_config.h"
#include "sim/sim_world.h"
#include "tests/vm/headset_gadget_descriptors.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kVendor = 0x0C76;
constexpr uint16_t kProduct = 0x1630;
constexpr int kSimWriteTimeoutMs = 1000;

// UAC1 requests and feature unit controls.
constexpr uint8_t kSetCur = 0x01, kGetCur = 0x81, kGetMin = 0x82, kGetMax = 0x83, kGetRes = 0x84;
constexpr uint8_t kMuteControl = 1, kVolumeControl = 2;
// HID requests.
constexpr uint8_t kSetReport = 0x09, kSetIdle = 0x0A;

struct Channel {
    bool mute = false;
    int16_t volume = -30 * 256;
};

struct AudioState {
    Channel capture;                  // unit 4, master channel
    std::array<Channel, 2> sideTone;  // unit 7, channels 1 and 2
};

class Gadget {
  public:
    Gadget(std::string dir, std::string statePath, std::shared_ptr<HidNode> hid)
        : dir_(std::move(dir)), statePath_(std::move(statePath)), hid_(std::move(hid)) {
        state_.sideTone[0].volume = state_.sideTone[1].volume = -50 * 256;
        state_.sideTone[0].mute = state_.sideTone[1].mute = true;
    }
    ~Gadget() {
        hid_->Cancel();
        if (relay_.joinable())
            relay_.join();
        if (ep_ >= 0)
            close(ep_);
        if (ep0_ >= 0)
            close(ep0_);
    }

    bool Start();
    int Ep0() const { return ep0_; }
    // Answers the events waiting on the controller's file; false when it failed.
    bool HandleEvents();

  private:
    bool Ack() { return read(ep0_, nullptr, 0) >= 0 || errno == EL2HLT; }
    bool Reply(const void* data, size_t size, uint16_t wanted);
    bool Stall(const usb_ctrlrequest& r);
    bool Setup(const usb_ctrlrequest& r);
    bool Configure();
    bool AudioRequest(const usb_ctrlrequest& r);
    bool HidRequest(const usb_ctrlrequest& r);
    Channel* ChannelOf(uint8_t unit, uint8_t channel);
    void WriteState() const;
    void RelayInput();

    std::string dir_, statePath_;
    std::shared_ptr<HidNode> hid_;
    int ep0_ = -1, ep_ = -1;
    std::atomic<int> epForRelay_{-1};
    std::thread relay_;
    AudioState state_;
};

bool Gadget::Start() {
    std::string controller;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' && std::strncmp(e->d_name, "ep", 2) != 0)
                controller = e->d_name;
        closedir(d);
    }
    if (controller.empty()) {
        std::fprintf(stderr, "r730-headset-gadget: no controller file in %s\n", dir_.c_str());
        return false;
    }
    ep0_ = open((dir_ + "/" + controller).c_str(), O_RDWR | O_CLOEXEC);
    if (ep0_ < 0) {
        std::perror("r730-headset-gadget: open controller");
        return false;
    }
    const std::vector<uint8_t>& rd = hid_->ReportDescriptor();
    Bytes setup = {0, 0, 0, 0};  // tag 0: configuration(s), then the device
    const Bytes config = GadgetConfiguration(static_cast<uint16_t>(rd.size()));
    setup.insert(setup.end(), config.begin(), config.end());
    const Bytes device = GadgetDeviceDescriptor(kVendor, kProduct);
    setup.insert(setup.end(), device.begin(), device.end());
    if (write(ep0_, setup.data(), setup.size()) != static_cast<ssize_t>(setup.size())) {
        std::perror("r730-headset-gadget: configure controller");
        return false;
    }
    WriteState();
    relay_ = std::thread(&Gadget::RelayInput, this);
    return true;
}

bool Gadget::Reply(const void* data, size_t size, uint16_t wanted) {
    const size_t n = std::min<size_t>(size, wanted);
    return write(ep0_, data, n) == static_cast<ssize_t>(n);
}

bool Gadget::Stall(const usb_ctrlrequest& r) {
    // The direction opposite to the request's stalls it. gadgetfs has taken
    // the data of an OUT request already and cannot stall it any more: the
    // data is read and dropped (so SET_RES, which the host sends to devices
    // of this vendor, is taken and ignored).
    char none[64];
    const uint16_t length = __le16_to_cpu(r.wLength);
    if (r.bRequestType & USB_DIR_IN)
        (void)!read(ep0_, none, 0);
    else if (length > 0)
        for (size_t left = length; left > 0;) {
            const ssize_t n = read(ep0_, none, std::min(left, sizeof none));
            if (std::getenv("R730_GADGET_TRACE"))
                std::fprintf(stderr, "dropped %zd: %s\n", n, n < 0 ? std::strerror(errno) : "");
            if (n <= 0)
                break;
            left -= static_cast<size_t>(n);
        }
    else
        (void)!write(ep0_, none, 0);
    return true;
}

bool Gadget::Configure() {
    if (ep_ < 0) {
        ep_ = open((dir_ + "/" + kGadgetHidEndpointName).c_str(), O_RDWR | O_CLOEXEC);
        if (ep_ < 0) {
            std::perror("r730-headset-gadget: open the interrupt endpoint");
            return false;
        }
        Bytes config = {1, 0, 0, 0};  // tag 1: the full-speed descriptor
        const Bytes desc = GadgetHidEndpointDescriptor();
        config.insert(config.end(), desc.begin(), desc.end());
        if (write(ep_, config.data(), config.size()) != static_cast<ssize_t>(config.size())) {
            std::perror("r730-headset-gadget: configure the interrupt endpoint");
            return false;
        }
        epForRelay_ = ep_;
    }
    return true;
}

Channel* Gadget::ChannelOf(uint8_t unit, uint8_t channel) {
    if (unit == kGadgetCaptureUnit && channel == 0)
        return &state_.capture;
    if (unit == kGadgetSideToneUnit && (channel == 1 || channel == 2))
        return &state_.sideTone[channel - 1];
    return nullptr;
}

bool Gadget::AudioRequest(const usb_ctrlrequest& r) {
    const uint16_t value = __le16_to_cpu(r.wValue), length = __le16_to_cpu(r.wLength);
    const uint8_t unit = static_cast<uint8_t>(__le16_to_cpu(r.wIndex) >> 8);
    const uint8_t control = static_cast<uint8_t>(value >> 8),
                  channel = static_cast<uint8_t>(value & 0xFF);
    Channel* c = ChannelOf(unit, channel);
    if (!c || (control != kMuteControl && control != kVolumeControl))
        return Stall(r);
    if (r.bRequest == kSetCur) {
        uint8_t data[2] = {};
        const ssize_t n = read(ep0_, data, std::min<size_t>(length, sizeof data));
        if (n < 1)
            return n == 0 || errno == EL2HLT || errno == ESHUTDOWN || errno == EIDRM;
        if (control == kMuteControl)
            c->mute = data[0] != 0;
        else if (n == 2)
            c->volume = static_cast<int16_t>(data[0] | (data[1] << 8));
        WriteState();
        return true;
    }
    if (control == kMuteControl) {
        const uint8_t mute = c->mute ? 1 : 0;
        return r.bRequest == kGetCur ? Reply(&mute, 1, length) : Stall(r);
    }
    int16_t v = 0;
    switch (r.bRequest) {
        case kGetCur:
            v = c->volume;
            break;
        case kGetMin:
            v = kGadgetVolumeMin;
            break;
        case kGetMax:
            v = kGadgetVolumeMax;
            break;
        case kGetRes:
            v = kGadgetVolumeRes;
            break;
        default:
            return Stall(r);
    }
    const uint8_t data[2] = {static_cast<uint8_t>(v & 0xFF),
                             static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF)};
    return Reply(data, 2, length);
}

bool Gadget::HidRequest(const usb_ctrlrequest& r) {
    const uint16_t length = __le16_to_cpu(r.wLength);
    if (r.bRequest == kSetIdle)
        return Ack();
    if (r.bRequest != kSetReport)
        return Stall(r);
    Bytes report(length);
    const ssize_t n = read(ep0_, report.data(), report.size());
    if (n <= 0)
        return n == 0 || errno == EL2HLT || errno == ESHUTDOWN || errno == EIDRM;
    size_t written = 0;
    if (!hid_->Write(report.data(), static_cast<size_t>(n), &written, kSimWriteTimeoutMs))
        std::fprintf(stderr, "r730-headset-gadget: the headset refused a report\n");
    return true;
}

bool Gadget::Setup(const usb_ctrlrequest& r) {
    if (std::getenv("R730_GADGET_TRACE"))
        std::fprintf(stderr, "setup %02x %02x %04x %04x %u\n", r.bRequestType, r.bRequest,
                     __le16_to_cpu(r.wValue), __le16_to_cpu(r.wIndex), __le16_to_cpu(r.wLength));
    const uint16_t value = __le16_to_cpu(r.wValue), index = __le16_to_cpu(r.wIndex);
    const uint16_t length = __le16_to_cpu(r.wLength);
    const uint8_t type = r.bRequestType & USB_TYPE_MASK;
    const uint8_t recipient = r.bRequestType & USB_RECIP_MASK;
    if (type == USB_TYPE_STANDARD) {
        switch (r.bRequest) {
            case USB_REQ_SET_CONFIGURATION:
                if (value != 0 && !Configure())
                    return false;
                return Ack();
            case USB_REQ_SET_INTERFACE:
                return Ack();  // the streaming alternates carry nothing here
            case USB_REQ_GET_INTERFACE: {
                const uint8_t alt = 0;
                return Reply(&alt, 1, length);
            }
            case USB_REQ_GET_DESCRIPTOR:
                if (recipient == USB_RECIP_INTERFACE && (index & 0xFF) == kGadgetHidInterface) {
                    const std::vector<uint8_t>& rd = hid_->ReportDescriptor();
                    if ((value >> 8) == 0x22)
                        return Reply(rd.data(), rd.size(), length);
                    if ((value >> 8) == 0x21) {
                        const Bytes d = GadgetHidDescriptor(static_cast<uint16_t>(rd.size()));
                        return Reply(d.data(), d.size(), length);
                    }
                }
                return Stall(r);
            default:
                return Stall(r);
        }
    }
    if (type != USB_TYPE_CLASS)
        return Stall(r);
    if (recipient == USB_RECIP_INTERFACE && (index & 0xFF) == kGadgetHidInterface)
        return HidRequest(r);
    if (recipient == USB_RECIP_INTERFACE && (index & 0xFF) == 0)
        return AudioRequest(r);
    if (recipient == USB_RECIP_ENDPOINT) {  // the sample rate of a stream
        if (r.bRequest == kSetCur) {
            uint8_t rate[3] = {};
            return read(ep0_, rate, std::min<size_t>(length, sizeof rate)) >= 0 || errno == EL2HLT;
        }
        const uint8_t rate[3] = {0x80, 0xBB, 0x00};
        return r.bRequest == kGetCur ? Reply(rate, sizeof rate, length) : Stall(r);
    }
    return Stall(r);
}

bool Gadget::HandleEvents() {
    usb_gadgetfs_event events[5];
    const ssize_t n = read(ep0_, events, sizeof events);
    if (n < 0 && errno == EIDRM) {
        // The host sent its next request before this one's data was read.
        std::fprintf(stderr, "r730-headset-gadget: a request was overtaken\n");
        return true;
    }
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof events[0]; ++i) {
        if (std::getenv("R730_GADGET_TRACE") && events[i].type != GADGETFS_SETUP)
            std::fprintf(stderr, "event %d\n", events[i].type);
        if (events[i].type == GADGETFS_SETUP && !Setup(events[i].u.setup))
            return false;
        if (events[i].type == GADGETFS_DISCONNECT)
            std::fprintf(stderr, "r730-headset-gadget: disconnected\n");
    }
    return true;
}

void Gadget::WriteState() const {
    const std::string tmp = statePath_ + ".new";
    {
        std::ofstream f(tmp);
        f << (state_.capture.mute ? 1 : 0) << ' ' << state_.capture.volume << ' '
          << (state_.sideTone[0].mute ? 1 : 0) << ' ' << state_.sideTone[0].volume << ' '
          << state_.sideTone[1].volume << '\n';
        if (!f)
            std::fprintf(stderr, "r730-headset-gadget: cannot write %s\n", tmp.c_str());
    }
    if (std::rename(tmp.c_str(), statePath_.c_str()) != 0)
        std::perror("r730-headset-gadget: rename the state file");
}

// The headset's input reports leave on the interrupt endpoint once the host configured it.
void Gadget::RelayInput() {
    uint8_t report[kVirtualMaxReport];
    for (;;) {
        size_t n = 0;
        if (!hid_->Read(report, sizeof report, &n, -1))
            return;
        const int ep = epForRelay_;
        if (ep < 0 || write(ep, report, n) != static_cast<ssize_t>(n))
            std::fprintf(stderr, "r730-headset-gadget: an input report was lost: %s\n",
                         ep < 0 ? "not configured" : std::strerror(errno));
    }
}

bool MountGadgetFs(const std::string& dir) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0755) != 0) {
        std::perror("r730-headset-gadget: mkdir");
        return false;
    }
    if (DIR* d = opendir(dir.c_str())) {
        bool empty = true;
        while (dirent* e = readdir(d))
            empty = empty && e->d_name[0] == '.';
        closedir(d);
        if (!empty)
            return true;  // mounted already
    }
    if (mount("gadgetfs", dir.c_str(), "gadgetfs", 0, nullptr) != 0) {
        std::perror("r730-headset-gadget: mount gadgetfs (module gadgetfs loaded?)");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SimSelection selection;
    std::string error, dir = "/dev/gadget", statePath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            statePath = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--gadgetfs") == 0 && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        const int taken = TakeSimOption(argc, argv, i, selection, error);
        if (taken <= 0) {
            std::fprintf(
                stderr, "r730-headset-gadget: %s\n",
                taken == 0 ? (std::string("unknown argument ") + argv[i]).c_str() : error.c_str());
            return 2;
        }
    }
    if (statePath.empty()) {
        std::fprintf(stderr, "usage: r730-headset-gadget --state FILE [--gadgetfs DIR]\n");
        return 2;
    }
    if (!selection.listGiven) {
        selection.simulate = selection.listGiven = true;
        selection.list = "headset";
    }
    std::vector<SimDeviceSpec> specs;
    if (!ResolveSimSpecs(selection, specs, error)) {
        std::fprintf(stderr, "r730-headset-gadget: %s\n", error.c_str());
        return 1;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0) {
        std::perror("r730-headset-gadget: sigprocmask");
        return 1;
    }
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("r730-headset-gadget: signalfd");
        return 1;
    }
    SimWorld world(specs);
    if (!world.PlugAll()) {
        std::fprintf(stderr, "r730-headset-gadget: cannot plug the simulated headset\n");
        return 1;
    }
    std::vector<HidNodeInfo> nodes;
    VirtualHidBus::Instance().List(nodes);
    std::shared_ptr<HidNode> hid;
    for (const HidNodeInfo& info : nodes)
        if (info.vendorId == kVendor && info.productId == kProduct)
            hid = VirtualHidBus::Instance().Open(info.node, true, true);
    if (!hid) {
        std::fprintf(stderr, "r730-headset-gadget: the simulation has no headset\n");
        return 1;
    }
    if (!MountGadgetFs(dir))
        return 1;
    // gadgetfs completes an OUT request's data stage before this program has
    // read the data; should the host's next request arrive first, the data is
    // lost. Running ahead of the host's threads keeps that from happening.
    sched_param priority{};
    priority.sched_priority = 10;
    if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0)
        std::perror("r730-headset-gadget: real-time priority");
    int code = 0;
    {
        Gadget gadget(dir, statePath, hid);
        if (!gadget.Start())
            return 1;
        std::fprintf(stderr, "r730-headset-gadget: the headset is plugged in\n");
        while (code == 0) {
            pollfd fds[2] = {{signalFd, POLLIN, 0}, {gadget.Ep0(), POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("r730-headset-gadget: poll");
                code = 1;
                break;
            }
            if (fds[0].revents != 0)
                break;
            if (fds[1].revents != 0 && !gadget.HandleEvents()) {
                std::perror("r730-headset-gadget: controller");
                code = 1;
            }
        }
    }
    if (close(signalFd) != 0)
        std::perror("r730-headset-gadget: close");
    return code;
}
