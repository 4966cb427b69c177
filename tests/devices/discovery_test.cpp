// Discovery and the main window's arrival, removal and switching handling,
// against the simulated devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/device_manager.h"
#include "devices/device_types.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/discovery.h"
#include "link/hid_path.h"
#include "link/result_codes.h"
#include "link/supported_devices.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_device.h"

namespace {

using namespace std::chrono_literals;

// Records what the device list is asked to do, in order.
class RecordingList : public DeviceListView {
  public:
    // Each override appends one fixed word to the log, so a test can compare the exact order of
    // calls the manager makes, e.g. "created", "hide", "show", "current", "timer 1001 500" for a
    // cable arrival.
    void DeviceCreated(CZentrelUSBDevice&) override { Log("created"); }
    void ShowEntry(CZentrelUSBDevice&, bool visible) override { Log(visible ? "show" : "hide"); }
    void CurrentChanged(CZentrelUSBDevice* d) override { Log(d ? "current" : "no current"); }
    // Both the timer id and its delay go into the entry, so a test checks both; which device asked
    // is not recorded.
    void ArmTimer(CZentrelUSBDevice&, int id, int ms) override {
        Log("timer " + std::to_string(id) + " " + std::to_string(ms));
    }
    // Logged as the fixed string that the cable-switch test expects after its timer entry.
    void SwitchedToCable(CZentrelUSBDevice&) override { Log("3331"); }
    // Hands back everything logged so far and leaves the log empty, so each check sees only the
    // calls made since the previous Take.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }

  private:
    void Log(std::string s) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(s));
    }
    std::mutex mutex_;
    std::vector<std::string> log_;
};

// Records the reports of discovery, then hands them to the manager.
class Recorder : public DiscoverySink {
  public:
    // With next_ null the reports are only recorded; the Handling fixture sets next_ to its
    // manager after both are built.
    explicit Recorder(DiscoverySink* next = nullptr) : next_(next) {}
    // The report is logged before it is forwarded, so the log keeps the order in which discovery
    // reported, whatever the manager then does.
    void InterfaceArrived(int i) override {
        Log("+" + std::to_string(i));
        if (next_)
            next_->InterfaceArrived(i);
    }
    void InterfaceRemoved(int i) override {
        Log("-" + std::to_string(i));
        if (next_)
            next_->InterfaceRemoved(i);
    }
    // Recorded but not forwarded, so the manager never sees refusals; the logged number is the
    // count that discovery passes in.
    void AccessRefused(int n) override { Log("access " + std::to_string(n)); }
    void FirstPassDone() override {
        Log("first");
        if (next_)
            next_->FirstPassDone();
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }
    // Public so that the fixture can link it to a manager that is constructed after this recorder.
    DiscoverySink* next_;

  private:
    void Log(std::string s) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(s));
    }
    std::mutex mutex_;
    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

// Entry 4 is the mouse's command collection and entry 5 its companion; a third pass with nothing
// changed must report nothing, and removal must free the entry (inUse 0, path cleared).
TEST(Discovery, ClaimsTheMatchingEntriesOnceAndFreesThemOnRemoval) {
    Recorder sink;
    Discovery discovery(sink);
    SimulatedDevice mouse(SimKind::Mouse, {});
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), Log{"first"});
    ASSERT_TRUE(mouse.PlugCable());
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), (Log{"+4", "+5"}));  // the command collection, then the companion
    const DeviceIdentity& command = discovery.InterfaceList()[4];
    EXPECT_EQ(command.path, mouse.Cable().CommandPath());
    // The claimed path must be collection 2 of the node.
    EXPECT_EQ(HidPathNumber(command.path, "&col"), 2);
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_TRUE(sink.Take().empty());  // nothing is reported twice
    mouse.UnplugCable();
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), (Log{"-4", "-5"}));
    EXPECT_EQ(discovery.InterfaceList()[4].inUse, 0);
    EXPECT_TRUE(discovery.InterfaceList()[4].path.empty());
}

TEST(Discovery, AWrongUsagePageClaimsNothing) {
    // 320F:226E at interface 1 whose second collection is a consumer collection.
    std::vector<uint8_t> descriptor =
        SimCompanionNodeDescriptor(SimKind::Mouse);  // mouse, system, consumer
    // Erasing all but the last 25 bytes keeps only the consumer collection of the companion
    // descriptor.
    descriptor.erase(descriptor.begin(),
                     descriptor.begin() + static_cast<long>(descriptor.size()) - 25);
    std::vector<uint8_t> node = SimCommandNodeDescriptor(SimKind::Mouse);
    node.resize(node.size() - 29);  // keep the keyboard collection only
    node.insert(node.end(), descriptor.begin(), descriptor.end());
    // The bus is a shared instance that outlives the test, so the node is removed again at its
    // end.
    const uint32_t id = VirtualHidBus::Instance().Add({0x320F, 0x226E, 0x100, 1, node}, nullptr);
    Recorder sink;
    Discovery discovery(sink);
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), Log{"first"});
    VirtualHidBus::Instance().Remove(id);
}

// The cable claims entries 0 and 1 and the receiver 2 and 3, even though both expose matching
// interfaces.
TEST(Discovery, KeyboardCableAndReceiverTakeTheirOwnEntries) {
    Recorder sink;
    Discovery discovery(sink);
    SimulatedDevice keyboard(SimKind::Keyboard, {});
    SimulatedReceiver receiver(keyboard);
    ASSERT_TRUE(keyboard.PlugCable());
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), (Log{"+0", "+1", "first"}));  // not also 2 and 3 for the same interfaces
    ASSERT_TRUE(receiver.Plug());
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), (Log{"+2", "+3"}));
    EXPECT_EQ(discovery.InterfaceList()[2].path, receiver.Connection().CommandPath());
}

// With all six devices plugged every entry is claimed, so later passes must not enumerate again;
// the count is taken after the first pass as the baseline.
TEST(Discovery, WithEveryEntryInUseNothingIsEnumerated) {
    Recorder sink;
    Discovery discovery(sink);
    SimulatedDevice mouse(SimKind::Mouse, {}), keyboard(SimKind::Keyboard, {}),
        pad(SimKind::MousePad, {}), headset(SimKind::Headset, {});
    SimulatedReceiver mouseReceiver(mouse), keyboardReceiver(keyboard);
    for (SimulatedDevice* d : {&mouse, &keyboard, &pad, &headset})
        ASSERT_TRUE(d->PlugCable());
    ASSERT_TRUE(mouseReceiver.Plug());
    ASSERT_TRUE(keyboardReceiver.Plug());
    ASSERT_TRUE(discovery.RunPass());
    for (const DeviceIdentity& e : discovery.InterfaceList())
        EXPECT_EQ(e.inUse, 1);
    const int enumerations = discovery.EnumerationCount();
    ASSERT_TRUE(discovery.RunPass());
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(discovery.EnumerationCount(), enumerations);  // presence checks only
    pad.UnplugCable();
    // This pass notices the removal; its reports are thrown away, and enumeration resumes only on
    // the next pass, which adds exactly one.
    ASSERT_TRUE(discovery.RunPass());
    sink.Take();
    ASSERT_TRUE(discovery.RunPass());  // an entry is free again: enumeration resumes
    EXPECT_EQ(discovery.EnumerationCount(), enumerations + 1);
}

// The pad's command collection refuses to open, so only the companion (entry 9) is claimed and one
// refusal is reported; once opening is allowed, entry 8 is claimed and the count drops to 0.
TEST(Discovery, AnInterfaceThatWillNotOpenIsTriedAgain) {
    Recorder sink;
    Discovery discovery(sink);
    SimulatedDevice pad(SimKind::MousePad, {});
    ASSERT_TRUE(pad.PlugCable());
    const uint32_t id = pad.Cable().CommandId();
    VirtualHidBus::Instance().SetOpenRefused(id, true);
    std::vector<std::string> traces;
    SetDebugTraceSink([&](std::string_view t) { traces.emplace_back(t); });
    ASSERT_TRUE(discovery.RunPass());
    SetDebugTraceSink({});
    // The companion only; the page is told that a device is there but not ours.
    EXPECT_EQ(sink.Take(), (Log{"+9", "access 1", "first"}));
    // The debug output tells a refusal from an absence.
    const auto pass = std::find_if(traces.begin(), traces.end(), [](const std::string& t) {
        // rfind with position 0 only matches at the start, so this finds the trace line that
        // begins with the prefix.
        return t.rfind("discovery pass:", 0) == 0;
    });
    ASSERT_NE(pass, traces.end());
    EXPECT_NE(pass->find("1 claimed, 1 could not be opened"), std::string::npos) << *pass;
    EXPECT_NE(pass->find(std::strerror(EACCES)), std::string::npos) << *pass;
    VirtualHidBus::Instance().SetOpenRefused(id, false);
    ASSERT_TRUE(discovery.RunPass());
    EXPECT_EQ(sink.Take(), (Log{"+8", "access 0"}));
}

// Here discovery runs on its own thread, so the test polls for reports instead of calling RunPass.
TEST(Discovery, TheThreadFollowsHotPlugAndStopsPromptly) {
    std::vector<std::string> traces;
    std::mutex traceMutex;
    SetDebugTraceSink([&](std::string_view t) {
        std::lock_guard lock(traceMutex);
        traces.emplace_back(t);
    });
    Recorder sink;
    {
        Discovery discovery(sink);
        discovery.Start();
        SimulatedDevice headset(SimKind::Headset, {});
        // Polls up to 200 times at 5 ms, about one second, and keeps every entry taken so far,
        // because the awaited entry may come in the same batch as others.
        auto waitFor = [&](const std::string& what) {
            std::vector<std::string> seen;
            for (int i = 0; i < 200; ++i) {
                for (auto& s : sink.Take())
                    seen.push_back(s);
                if (std::find(seen.begin(), seen.end(), what) != seen.end())
                    return true;
                std::this_thread::sleep_for(5ms);
            }
            return false;
        };
        EXPECT_TRUE(waitFor("first"));
        ASSERT_TRUE(headset.PlugCable());
        EXPECT_TRUE(waitFor("+10"));
        headset.UnplugCable();
        EXPECT_TRUE(waitFor("-10"));
        const auto start = std::chrono::steady_clock::now();
        discovery.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    }
    // The trace sink is cleared only after the Discovery is destroyed, so lines written while its
    // thread shuts down are still collected for the final check.
    SetDebugTraceSink(nullptr);
    EXPECT_NE(std::find(traces.begin(), traces.end(), "抓取设备线程设定退出"), traces.end());
}

// ---- the main window's handling ----

class Handling : public testing::Test {
  protected:
    // The manager gets the discovery's interface list, the generic device factory, the recording
    // list and a pause hook that records each requested delay in slept_. Members are built in
    // declaration order, so discovery_ already exists when manager_ reads its list.
    Handling()
        : manager_(discovery_.InterfaceList(), MakeGenericDevice, list_,
                   [this](int ms) { slept_.push_back(ms); }) {
        // From here on, every discovery report reaches the manager as well as the log.
        recorder_.next_ = &manager_;
    }
    void Pass() { ASSERT_TRUE(discovery_.RunPass()); }
    // Entry 4 finds the mouse object even when only the receiver is plugged, because the same
    // object serves both connections.
    CZentrelUSBDevice* Mouse() { return manager_.DeviceOf(4); }

    RecordingList list_;
    Recorder recorder_;
    Discovery discovery_{recorder_};
    DeviceManager manager_;
    std::vector<int> slept_;
    // The simulated mouse and its receiver start unplugged; each test plugs what it needs.
    SimulatedDevice mouse_{SimKind::Mouse, {}};
    SimulatedReceiver receiver_{mouse_};
};

// A cable arrival creates one device, opens its link with 56-byte chunks, opens the cable-side
// reader, makes it current and arms timer 1001; a read of the info block over the link must then
// succeed.
TEST_F(Handling, CableArrivalOpensTheLinkAndStartsTheReader) {
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    ASSERT_EQ(manager_.Devices().size(), 1u);
    CZentrelUSBDevice* mouse = Mouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->DeviceType(), kTypeMouse);
    EXPECT_EQ(mouse->LedCount(), 15u);
    EXPECT_EQ(mouse->KeyCount(), 11u);
    EXPECT_TRUE(mouse->Wireless());
    EXPECT_EQ(mouse->FolderName(), "mouse");
    EXPECT_EQ(mouse->GetLibraryRow(), 1);
    EXPECT_TRUE(mouse->CommandLink().Opened());
    EXPECT_EQ(mouse->CommandLink().ChunkSize(), 56);
    EXPECT_FALSE(mouse->ThroughReceiver());
    EXPECT_TRUE(mouse->ReaderOpen(false));
    EXPECT_EQ(manager_.Current(), mouse);
    EXPECT_EQ(list_.Take(), (Log{"created", "hide", "show", "current", "timer 1001 500"}));
    uint8_t info[kInfoBlockSize];
    EXPECT_EQ(ReadInfoBlock(mouse->CommandLink(), info), kResultOk);
}

// A receiver arrival gives 24-byte chunks and leaves no current device; the cable arriving later
// switches that same object, so the device count stays 1.
TEST_F(Handling, CableWhileOnTheReceiverSwitchesTheSameObjectToTheCable) {
    ASSERT_TRUE(receiver_.Plug());
    Pass();
    CZentrelUSBDevice* mouse = Mouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(mouse->ThroughReceiver());
    EXPECT_EQ(mouse->CommandLink().ChunkSize(), 24);
    EXPECT_EQ(manager_.Current(), nullptr);  // a receiver arrival does not make it current
    EXPECT_TRUE(mouse->ReaderOpen(true));
    list_.Take();
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    EXPECT_EQ(manager_.Devices().size(), 1u);
    EXPECT_FALSE(mouse->ThroughReceiver());
    EXPECT_EQ(mouse->CommandLink().ChunkSize(), 56);
    EXPECT_EQ(list_.Take(), (Log{"timer 1001 500", "3331"}));
}

// The recorder still holds the first pass's reports; the receiver's entries 6 and 7 are claimed,
// but neither the device nor the list is touched.
TEST_F(Handling, ReceiverWhileOnTheCableChangesNothing) {
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    list_.Take();
    ASSERT_TRUE(receiver_.Plug());
    Pass();
    EXPECT_EQ(recorder_.Take(), (Log{"+4", "+5", "first", "+6", "+7"}));
    EXPECT_FALSE(Mouse()->ThroughReceiver());
    EXPECT_EQ(Mouse()->CommandLink().ChunkSize(), 56);
    EXPECT_TRUE(list_.Take().empty());
}

// With the radio unreachable the manager keeps asking through the receiver, with a 50 ms pause
// after each refusal, until the mouse answers; only the receiver-side reader stays open
// afterwards.
TEST_F(Handling, CableUnpluggedMovesToTheReceiverAndAsksUntilItAnswers) {
    ASSERT_TRUE(mouse_.PlugCable());
    ASSERT_TRUE(receiver_.Plug());
    Pass();
    list_.Take();
    mouse_.SetRadioReachable(false);  // the mouse takes a while to wake its radio
    mouse_.UnplugCable();
    Pass();
    CZentrelUSBDevice* mouse = Mouse();
    EXPECT_TRUE(mouse->CommandLink().Opened());
    EXPECT_TRUE(mouse->ThroughReceiver());
    EXPECT_EQ(mouse->CommandLink().ChunkSize(), 24);
    EXPECT_EQ(slept_, std::vector<int>(26, 50));  // 26 questions, 50 ms after each "no"
    EXPECT_EQ(list_.Take(), Log{"timer 1007 2000"});
    EXPECT_FALSE(mouse->ReaderOpen(false));
    EXPECT_TRUE(mouse->ReaderOpen(true));

    // Reachable at once: a single question.
    slept_.clear();
    // When the radio answers at once, the first question succeeds and no pause is requested.
    mouse_.SetRadioReachable(true);
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    mouse_.UnplugCable();
    Pass();
    EXPECT_TRUE(slept_.empty());
}

// With both connections gone the link closes and the entry is hidden; a later receiver arrival
// reopens the same object instead of creating another.
TEST_F(Handling, BothGoneHidesTheDeviceAndALaterArrivalReopensTheSameObject) {
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    CZentrelUSBDevice* mouse = Mouse();
    list_.Take();
    mouse_.UnplugCable();
    Pass();
    EXPECT_FALSE(mouse->CommandLink().Opened());
    EXPECT_EQ(manager_.Current(), nullptr);
    EXPECT_EQ(list_.Take(), (Log{"hide", "no current"}));
    ASSERT_TRUE(receiver_.Plug());
    Pass();
    EXPECT_EQ(Mouse(), mouse);
    EXPECT_EQ(manager_.Devices().size(), 1u);
    EXPECT_TRUE(mouse->CommandLink().Opened());
    EXPECT_TRUE(mouse->ThroughReceiver());
}

// The cable goes after one frame of a 500-byte write. With a 300 ms wired timeout the write must
// fail well within 700 ms, and the next pass must close the link and the reader.
TEST_F(Handling, UnplugInTheMiddleOfACommandEndsItAndMarksTheDeviceLost) {
    ASSERT_TRUE(mouse_.PlugCable());
    Pass();
    CZentrelUSBDevice* mouse = Mouse();
    LinkTimeouts t;
    t.wiredMs = 300;
    mouse->CommandLink().SetTimeouts(t);
    SimFaults faults;
    faults.unplugAfterFrames = 1;
    mouse_.SetCableFaults(faults);
    std::atomic<int> result{99};
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        std::vector<uint8_t> block(500, 7);
        result = WriteSettings(mouse->CommandLink(), block.data(), block.size(), 0);
    });
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 700ms);
    EXPECT_NE(result, kResultOk);
    Pass();
    EXPECT_FALSE(mouse->CommandLink().Opened());
    EXPECT_FALSE(mouse->ReaderOpen(false));
}

}  // namespace
