/*
 * Provides the device base: the LED frame and its light state, the overlays and custom steps, a
 * lighting thread that advances effects in fixed ticks and publishes frames, and companion reader
 * threads on the wired and receiver HID interfaces. leds_ is drawn under the frame lock, and
 * finished frames are published as immutable shared snapshots with a generation number, so readers
 * need no frame lock. Overlays, custom steps, light state and the published frame each have their
 * own ranked lock. Calls into the view come after those lock scopes end.
 */
#include "devices/zentrel_usb_device.h"

#include <cassert>

#include <algorithm>

#include <json/json.h>

#include "devices/device_types.h"
#include "devices/light_tables.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"

namespace {

constexpr uint64_t kClosedWaitMs = 100;      // the command link is not opened
constexpr uint64_t kPausedWaitMs = 20;       // the light pause is set
// These bounds clamp PassesUntilChange, so the thread wakes at least this often even for a still
// frame.
constexpr uint32_t kMaxIdlePasses = 50;      // a still frame is looked at again after 100 ms
constexpr uint32_t kMaxAnimatedPasses = 8;   // per-pass animations are drawn at least every 16 ms
// Caps DrawDuePasses. The remaining time is dropped instead of being drawn.
constexpr uint32_t kMaxCatchUpPasses = 500;  // after a long stall the thread does not replay it all
// Frames are published at most this often (20 a second): every pass in
// between is still computed, so the frames shown are those of a 2 ms tick, but
// the thread does not wake for frames no one can see.
constexpr uint64_t kMinFrameIntervalMs = 50;
// Nobody looks: the thread draws nothing and only looks again now and then
// (WakeLightingThread brings it back at once); it then draws the passes since
// its last look in one go.
constexpr uint64_t kUnwatchedWaitMs = 1000;
// The lighting thread and the reader threads are each given this long to stop.
constexpr int kLightingStopTimeoutMs = 1000;
constexpr int kReaderStopTimeoutMs = 500;
constexpr const char* kReaderExitText = "MS 设备同步线程设定退出";

}  // namespace

// Maps a page type to a function page and key tab. Type 4 depends on the device: keyboards and
// mice get {3, −1}, others {0, 2}. Unlisted types give {0, 0}.
FunctionPageChoice FunctionPageFor(int pageType, int deviceType) {
    switch (pageType) {
        case 2:
        case 6:
            return {0, 1};
        case 3:
        case 8:
            return {1, -1};
        case 4:
            if (deviceType == kTypeKeyboard || deviceType == kTypeMouse)
                return {3, -1};
            return {0, 2};
        case 7:
            return {0, 2};
        case 5:
            return {2, -1};
        case 9:
            return {4, -1};
        default:
            return {0, 0};
    }
}

// lastDrawn_ and published_ start as the same empty frame, so Frame() never hands out null, and
// publishing an unchanged empty leds_ returns early.
CZentrelUSBDevice::CZentrelUSBDevice(Clock& clock)
    : clock_(clock), lastDrawn_(std::make_shared<const LedFrame>()), published_(lastDrawn_) {}

CZentrelUSBDevice::~CZentrelUSBDevice() {
    // Derived classes stop the threads in their own destructors, before their part is
    // gone; this is the last safety net for the base's own state.
    StopThreads();
}

// The lighting thread stops first, then the wired reader, then the receiver reader.
void CZentrelUSBDevice::StopThreads() {
    StopLightingThread();
    StopReader(false);
    StopReader(true);
}

void CZentrelUSBDevice::SetIdentity(const DeviceIdentity& identity) {
    identity_ = identity;
    role_ = identity.role;
}

size_t CZentrelUSBDevice::LedCount() const {
    const auto lock = LockFrame();
    return leds_.size();
}

// Overlays and their state are cleared because they address LEDs of the old count.
void CZentrelUSBDevice::SetLedCount(size_t count) {
    {
        const auto lock = LockFrame();
        leds_.assign(count, LedColour{});
    }
    PublishFrame(false);  // the new size is seen at once, without a repaint request
    RankedLock lock(overlayLock_, LockRank::Overlay);
    overlays_.clear();
    overlayState_ = OverlayState{};
}

// A folder that could not be created is only traced; its path is still returned.
std::string CZentrelUSBDevice::ProfileFolder() const {
    int result = 0;
    std::string folder = DeviceFolder(folderName_, &result);
    if (result != 0)
        DebugTrace("cannot create the device folder " + folder);
    return folder;
}

std::string CZentrelUSBDevice::DefaultDataFolder() const {
    return ::DefaultDataFolder();
}

// Merges the shared default_light.json with this device's library file, read at the chosen row,
// into library_.
void CZentrelUSBDevice::LoadLightLibraryFiles() {
    const Json::Value defaults =
        CJsonFileUtil::ReadJsonFile(DefaultDataFolder() + "default_light.json");
    const Json::Value library =
        CJsonFileUtil::ReadJsonFile(ProfileFolder() + libraryName_ + ".config");
    LoadLightLibrary(defaults, library, libraryRow_, library_);
}

bool CZentrelUSBDevice::PlaysCustomEffect(uint8_t effect) const {
    return EffectTable(effect) == LightStep::Custom;
}

// Only keyboards are sent the enter command. The wake lets the thread reconsider PageDrawsFrames
// at once.
void CZentrelUSBDevice::SetLightControl(bool on) {
    lightControl_ = on;
    if (on && deviceType_ == kTypeKeyboard)
        SendEnterLightControl();
    OnLightControl(on);
    // Whether the frames go to the device too may have changed: the thread
    // takes the frames back from the page at once (PageDrawsFrames).
    WakeLightingThread();
}

int CZentrelUSBDevice::SendEnterLightControl() {
    return EnterLightControl(commandLink_);
}

// Without a layout, the key and LED counts drop to zero.
void CZentrelUSBDevice::BuildPage() {
    if (!View()->HasLayout()) {
        keyCount_ = 0;
        SetLedCount(0);
    }
}

// Shows the last published snapshot, not leds_ as it is being drawn.
void CZentrelUSBDevice::ShowLeds() {
    if (!lightControl_)
        return;
    const std::shared_ptr<const LedFrame> frame = Frame();
    View()->ShowLedColours(*frame);
}

// Unpacks ARGB: 0x80FF2010 gives red 0xFF, green 0x20, blue 0x10 and alpha 0x80. An index out of
// range is ignored and nothing is published.
void CZentrelUSBDevice::SetLedColour(size_t index, uint32_t argb) {
    {
        const auto lock = LockFrame();
        if (index >= leds_.size())
            return;
        leds_[index] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                        static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
    }
    PublishFrame(true);
}

// This is the inverse of SetLedColour. It returns 0 for an index out of range.
uint32_t CZentrelUSBDevice::GetLedColour(size_t index) const {
    const auto lock = LockFrame();
    if (index >= leds_.size())
        return 0;
    const LedColour& c = leds_[index];
    return uint32_t{c.alpha} << 24 | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

void CZentrelUSBDevice::ClearReactive() {
    reactive_.Clear();
}

void CZentrelUSBDevice::ShowFunctionPage(int pageType) {
    pageType_ = pageType;
    const FunctionPageChoice choice = FunctionPageFor(pageType, deviceType_);
    View()->ShowFunctionPage(choice.functionPage, choice.keyTab);
}

// Reads each word's bytes from low to high, so a = 0x04030201 gives selectItem 1, light 2, speed 3
// and fx 4. The low three bytes of c are kept so that GetLightState returns them. The upper two
// bytes of d are not kept and come back as 0.
void CZentrelUSBDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    auto byte = [](uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); };
    LightInfo l;
    l.selectItem = byte(a, 0);
    l.light = byte(a, 1);
    l.speed = byte(a, 2);
    l.fx = byte(a, 3);
    l.multiColor = byte(b, 0);
    l.red = byte(b, 1);
    l.green = byte(b, 2);
    l.blue = byte(b, 3);
    l.zzccLedMode = byte(c, 3);
    l.customGroup = byte(d, 0);
    l.oldLedMode = byte(d, 1);
    RankedLock lock(lightStateMutex_, LockRank::LightState);
    light_ = l;
    unusedLightBytes_ = {byte(c, 0), byte(c, 1), byte(c, 2)};
}

std::array<uint32_t, 4> CZentrelUSBDevice::GetLightState() const {
    RankedLock lock(lightStateMutex_, LockRank::LightState);
    const LightInfo& l = light_;
    auto pack = [](uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
        return b0 | b1 << 8 | b2 << 16 | b3 << 24;
    };
    return {pack(l.selectItem, l.light, l.speed, l.fx), pack(l.multiColor, l.red, l.green, l.blue),
            pack(unusedLightBytes_[0], unusedLightBytes_[1], unusedLightBytes_[2], l.zzccLedMode),
            pack(l.customGroup, l.oldLedMode, 0, 0)};
}

LightInfo CZentrelUSBDevice::LightState() const {
    RankedLock lock(lightStateMutex_, LockRank::LightState);
    return light_;
}

void CZentrelUSBDevice::SetLightInfo(const LightInfo& light) {
    RankedLock lock(lightStateMutex_, LockRank::LightState);
    light_ = light;
}

// Callers hold the snapshot without any lock; a later publish replaces the pointer, not the frame.
std::shared_ptr<const LedFrame> CZentrelUSBDevice::Frame() const {
    RankedLock lock(publishedMutex_, LockRank::Published);
    return published_;
}

std::vector<Rgb> CZentrelUSBDevice::DeviceColours() const {
    const std::shared_ptr<const LedFrame> frame = Frame();
    std::vector<Rgb> colours;
    colours.reserve(frame->size());
    for (const LedColour& led : *frame)
        colours.push_back(DeviceColour(led));
    return colours;
}

void CZentrelUSBDevice::SetOverlayList(const std::vector<LightListItem>& items) {
    RankedLock lock(overlayLock_, LockRank::Overlay);
    overlays_ = items;
}

std::vector<LightListItem> CZentrelUSBDevice::OverlayList() const {
    RankedLock lock(overlayLock_, LockRank::Overlay);
    return overlays_;
}

void CZentrelUSBDevice::SetCustomSteps(const std::vector<EffectStep>& steps) {
    RankedLock lock(lightDataLock_, LockRank::LightData);
    customSteps_ = steps;
    // Restarted so that new steps play from their first step.
    runner_.Restart();
}

// Both gates are entered only after CheckNoDeviceLocks, which is why PublishFrame and
// LightingThreadMain call the view outside their lock scopes.
CallGate<DeviceView>::Call CZentrelUSBDevice::View() const {
    CheckNoDeviceLocks("a view call");
    return view_.Enter();
}

CallGate<DeviceEvents>::Call CZentrelUSBDevice::Events() const {
    CheckNoDeviceLocks("an events call");
    return events_.Enter();
}

// ---- lighting ----

CZentrelUSBDevice::LightStep CZentrelUSBDevice::EffectTable(uint8_t effect) const {
    // Effect 5 and every value above 8 fall to Custom; 7 gives StepB. This table never returns Own
    // or the four-colour steps; derived tables can.
    switch (effect) {
        case 0:
            return LightStep::StepA;
        case 1:
            return LightStep::Spectrum;
        case 2:
            return LightStep::Breathing;
        case 3:
            return LightStep::Static;
        case 4:
            return LightStep::Flash;
        case 6:
            return LightStep::StepC;
        case 7:
            return LightStep::StepB;
        case 8:
            return LightStep::Off;
        default:
            return LightStep::Custom;
    }
}

// Runs under the frame lock from RunPasses. Custom does nothing here because LightingPass runs
// custom steps itself. The flash steps use passNowMs_, the back-dated time of the current pass.
void CZentrelUSBDevice::DoEffectStep(LightStep step) {
    switch (step) {
        case LightStep::Static:
            StepStatic(LightState(), leds_);
            break;
        case LightStep::Breathing:
            StepBreathing(preview_, LightState(), leds_);
            break;
        case LightStep::BreathingFourColour:
            StepBreathingFourColour(preview_, LightState(), leds_);
            break;
        case LightStep::Spectrum:
            StepSpectrum(preview_, LightState(), leds_);
            break;
        case LightStep::Flash:
            StepFlash(preview_, LightState(), leds_, passNowMs_);
            break;
        case LightStep::FlashFourColour:
            StepFlashFourColour(preview_, LightState(), leds_, passNowMs_);
            break;
        case LightStep::Off:
            StepOff(leds_);
            break;
        case LightStep::StepA:
            EffectStepA();
            break;
        case LightStep::StepB:
            EffectStepB();
            break;
        case LightStep::StepC:
            EffectStepC();
            break;
        case LightStep::Own:
            RunOwnEffect(MirrorEffect());
            break;
        case LightStep::Custom:
            break;
    }
}

void CZentrelUSBDevice::RunCustomPass(uint64_t nowMs) {
    RankedLock lock(lightDataLock_, LockRank::LightData);
    RunCustomStep(runner_, customSteps_, LightState().speed, leds_, nowMs);
}

void CZentrelUSBDevice::DrawOverlaysLocked(bool reset, uint64_t nowMs) {
    RankedLock lock(overlayLock_, LockRank::Overlay);
    DrawOverlays(overlayState_, overlays_, leds_, reset, nowMs);
}

// A synchronised colour overrides everything. Custom steps run every pass. Other effects step once
// per threshold passes, or at once when redraw_ is set. With threshold 5, passes 1–4 only count
// and the fifth steps and resets the counter.
void CZentrelUSBDevice::LightingPass(uint64_t nowMs) {
    if (syncColour_) {
        std::fill(leds_.begin(), leds_.end(), *syncColour_);
        redraw_ = false;
        return;
    }
    const LightStep step = EffectTable(MirrorEffect());
    if (step == LightStep::Custom) {
        RunCustomPass(nowMs);
    } else if (redraw_ || ++tickCounter_ >= EffectThreshold(MirrorEffect(), MirrorSpeed())) {
        tickCounter_ = 0;
        DoEffectStep(step);
    }
    redraw_ = false;
    if (OverlaysEveryPass())
        DrawOverlaysLocked(false, nowMs);
}

// Estimates the passes until the frame changes, mirroring LightingPass's counter. With threshold
// 5, counter 2 gives 3 and counter 4 gives 1.
uint32_t CZentrelUSBDevice::EffectPassesUntilChange(uint64_t nowMs) {
    if (redraw_)
        return 1;
    if (syncColour_)
        return kMaxIdlePasses;  // a new colour comes with a nudge
    const LightStep step = EffectTable(MirrorEffect());
    if (step == LightStep::Custom) {
        RankedLock lock(lightDataLock_, LockRank::LightData);
        return CustomPassesUntilChange(runner_, customSteps_, LightState().speed, nowMs,
                                       kLightTickMs);
    }
    if (step == LightStep::Static || step == LightStep::Off ||
        (step == LightStep::Own && OwnEffectSteady(MirrorEffect())))
        return kMaxIdlePasses;  // the same frame every time
    const uint8_t threshold = EffectThreshold(MirrorEffect(), MirrorSpeed());
    return tickCounter_ + 1u >= threshold ? 1u : static_cast<uint32_t>(threshold - tickCounter_);
}

uint32_t CZentrelUSBDevice::PassesPerStep() const {
    const uint8_t effect = MirrorEffect();
    if (EffectTable(effect) == LightStep::Custom)
        return 1;
    // At least 1, even when the threshold is 0.
    return std::max<uint32_t>(EffectThreshold(effect, MirrorSpeed()), 1);
}

uint64_t CZentrelUSBDevice::FrameIntervalMs() const {
    return kMinFrameIntervalMs;
}

// The result stays between 1 and kMaxIdlePasses. Animated overlays cap it at kMaxAnimatedPasses.
uint32_t CZentrelUSBDevice::PassesUntilChange(uint64_t nowMs) {
    const auto lock = LockFrame();
    uint32_t passes = std::min(EffectPassesUntilChange(nowMs), kMaxIdlePasses);
    if (OverlaysEveryPass()) {
        RankedLock overlayLock(overlayLock_, LockRank::Overlay);
        if (OverlaysAnimate(overlays_, leds_.size()))
            passes = std::min(passes, kMaxAnimatedPasses);
    }
    return std::max<uint32_t>(passes, 1);
}

void CZentrelUSBDevice::RunLightingPasses(uint32_t passes, uint64_t nowMs) {
    RunPasses(passes, nowMs);
    PublishFrame(true);
}

// Pass i is back-dated by the passes still to come. With three passes and tick T, the times are
// now−2T, now−T and now.
void CZentrelUSBDevice::RunPasses(uint32_t passes, uint64_t nowMs) {
    const auto lock = LockFrame();
    for (uint32_t i = 0; i < passes; ++i) {
        passNowMs_ = nowMs - uint64_t{passes - 1 - i} * kLightTickMs;
        LightingPass(passNowMs_);
    }
}

// An unchanged frame publishes nothing. Each new snapshot gets a rising generation, so a slower
// publisher holding an older frame cannot replace a newer one. The hook and FrameChanged run after
// both locks are released.
void CZentrelUSBDevice::PublishFrame(bool notify) {
    std::shared_ptr<const LedFrame> frame;
    uint64_t generation;
    {
        const auto lock = LockFrame();
        if (leds_ == *lastDrawn_)
            return;  // nothing new to show
        frame = std::make_shared<const LedFrame>(leds_);
        lastDrawn_ = frame;
        generation = ++drawnGeneration_;
    }
    {
        RankedLock lock(publishedMutex_, LockRank::Published);
        // Two publishers may get here out of order: the newer frame stays.
        if (generation < publishedGeneration_)
            return;
        published_ = frame;
        publishedGeneration_ = generation;
    }
    OnFramePublished(frame);
    if (notify)
        View()->FrameChanged();
}

// The same colour again does nothing. Otherwise redraw_ makes the next pass take it and the nudge
// wakes the thread.
void CZentrelUSBDevice::ShowSyncColour(const LedColour& colour) {
    {
        const auto lock = LockFrame();
        if (syncColour_ == colour)
            return;
        syncColour_ = colour;
        redraw_ = true;
    }
    lightingThread_.Nudge();
}

void CZentrelUSBDevice::EndSync() {
    {
        const auto lock = LockFrame();
        if (!syncColour_)
            return;
        syncColour_.reset();
        redraw_ = true;
    }
    lightingThread_.Nudge();
}

bool CZentrelUSBDevice::Synchronised() const {
    const auto lock = LockFrame();
    return syncColour_.has_value();
}

void CZentrelUSBDevice::StartLightingThread() {
    lightingThread_.Start([this](StopEvent& stop) { LightingThreadMain(stop); });
}

void CZentrelUSBDevice::StopLightingThread() {
    lightingThread_.Stop(kLightingStopTimeoutMs);
}

// False when the device does not allow page drawing, or when FramesWantedUnseen holds. Otherwise
// the view must both want and draw frames.
bool CZentrelUSBDevice::PageDrawsFrames() const {
    if (!PageMayDrawFrames() || FramesWantedUnseen())
        return false;
    const auto view = View();
    return view->WantsFrames() && view->DrawsFrames();
}

// A closed link waits 100 ms and a paused one 20 ms. Otherwise the wait is passes × tick, but
// never under 50 ms, so a single pass still waits 50 ms.
uint64_t CZentrelUSBDevice::NextFrameWaitMs(uint64_t nowMs) {
    if (!commandLink_.Opened())
        return kClosedWaitMs;
    if (commandLink_.LightPause())
        return kPausedWaitMs;
    return std::max(uint64_t{PassesUntilChange(nowMs)} * kLightTickMs, FrameIntervalMs());
}

// Moves the pass clock to now, so time spent closed, paused or unwatched is never drawn later.
void CZentrelUSBDevice::SkipPasses(uint64_t nowMs) {
    const auto lock = LockFrame();
    lastPassMs_ = nowMs;
}

void CZentrelUSBDevice::DrawDuePasses(uint64_t nowMs, bool notify) {
    uint64_t passes;
    {
        const auto lock = LockFrame();
        // Only whole ticks are consumed. With a 2 ms tick and 7 ms elapsed, 3 passes run and
        // lastPassMs_ moves 6 ms, leaving 1 ms for next time.
        passes = nowMs > lastPassMs_ ? (nowMs - lastPassMs_) / kLightTickMs : 0;
        if (passes == 0)
            return;
        // Beyond the cap, the clock jumps to now and the rest of the stall is dropped.
        if (passes > kMaxCatchUpPasses) {
            passes = kMaxCatchUpPasses;
            lastPassMs_ = nowMs;
        } else {
            lastPassMs_ += passes * kLightTickMs;
        }
    }
    RunPasses(static_cast<uint32_t>(passes), nowMs);
    PublishFrame(notify);
}

// Used when the page drives drawing: it draws due passes without notifying the page and returns
// how long to wait before the next call.
uint64_t CZentrelUSBDevice::DrawPageFrame() {
    const uint64_t now = clock_.NowMs();
    if (!commandLink_.Opened() || commandLink_.LightPause())
        SkipPasses(now);
    else
        DrawDuePasses(now, false);
    return NextFrameWaitMs(now);
}

void CZentrelUSBDevice::LightingThreadMain(StopEvent& stop) {
    // The thread starts from now, with no backlog.
    SkipPasses(clock_.NowMs());
    for (;;) {
        // Nobody looks (or the page draws the frames itself): the thread only
        // looks again now and then, or when nudged.
        const bool unwatched = !FramesWantedUnseen() && !View()->WantsFrames();
        const uint64_t waitMs =
            unwatched || PageDrawsFrames() ? kUnwatchedWaitMs : NextFrameWaitMs(clock_.NowMs());
        bool nudged = false;
        // WaitFor returns true on stop and sets nudged when woken early.
        if (stop.WaitFor(waitMs, nudged))
            break;
        const uint64_t now = clock_.NowMs();
        if (PageDrawsFrames()) {
            // Something changed the frame (a synchronised colour, say): the
            // page draws it at once.
            if (nudged)
                View()->FrameChanged();
            continue;
        }
        // Closed, paused or unwatched: time is skipped rather than accumulated.
        if (!commandLink_.Opened() || commandLink_.LightPause() ||
            (!FramesWantedUnseen() && !View()->WantsFrames())) {
            SkipPasses(now);
            continue;
        }
        DrawDuePasses(now, true);
    }
    DebugTrace("MS灯光线程设定退出");
}

// ---- synchronisation readers ----

bool CZentrelUSBDevice::StartReader(bool receiver, const std::string& path) {
    // A running reader on the same interface is stopped first. Failing to open returns false and
    // starts no thread.
    const int r = receiver ? 1 : 0;
    StopReader(receiver);
    HidInterface& hid =
        receiver ? companionLink_.ReceiverInterface() : companionLink_.WiredInterface();
    {
        std::lock_guard io(companionLink_.IoLock());
        if (!hid.Open(path, true, true, true, false))
            return false;
        readerOpen_[r] = true;
    }
    readers_[r].Start([this, receiver](StopEvent& stop) { ReaderThreadMain(stop, receiver); });
    return true;
}

void CZentrelUSBDevice::StopReader(bool receiver) {
    const int r = receiver ? 1 : 0;
    HidInterface& hid =
        receiver ? companionLink_.ReceiverInterface() : companionLink_.WiredInterface();
    // Stop is handed a close of the interface, because the reader's Read waits with no timeout
    // (−1). The flag and a second close then happen under the I/O lock.
    readers_[r].Stop(kReaderStopTimeoutMs, [&hid] { hid.Close(); });
    std::lock_guard io(companionLink_.IoLock());
    readerOpen_[r] = false;
    hid.Close();
}

bool CZentrelUSBDevice::ReaderOpen(bool receiver) const {
    return readerOpen_[receiver ? 1 : 0];
}

void CZentrelUSBDevice::ReaderThreadMain(StopEvent& stop, bool receiver) {
    HidInterface& hid =
        receiver ? companionLink_.ReceiverInterface() : companionLink_.WiredInterface();
    // The buffer holds at least 2 bytes, even when the interface reports a smaller length.
    std::vector<uint8_t> report(std::max<size_t>(hid.InputReportByteLength(), 2));
    while (!stop.WaitFor(1)) {
        if (!readerOpen_[receiver ? 1 : 0] || !hid.IsOpen()) {
            // A closed interface is rechecked every 100 ms until the reader is stopped.
            if (stop.WaitFor(kClosedWaitMs))
                break;
            continue;
        }
        size_t got = 0;
        if (hid.Read(report.data(), report.size(), &got, -1) != 1) {
            // Unplugged or closed: do not spin until the reader is stopped.
            if (stop.WaitFor(kClosedWaitMs))
                break;
            continue;
        }
        // The code comes from the first input entry: for a button, its first usage or 0; otherwise
        // the raw value cut to 16 bits. It stays 0 when unpacking fails.
        uint16_t code = 0;
        if (hid.UnpackInputReport(report.data(), got) && !hid.InputDataEntries().empty()) {
            const HidDataEntry& first = hid.InputDataEntries()[0];
            code = first.isButton ? (first.usages.empty() ? 0 : first.usages[0])
                                  : static_cast<uint16_t>(first.rawValue);
        }
        DebugTrace("接收到自动添加设备的同步信息要求  TEST");
        OnCompanionReport(report.data(), got, code, receiver);
    }
    DebugTrace(ReaderExitText());
}

const char* CZentrelUSBDevice::ReaderExitText() const {
    return kReaderExitText;
}

// The base ignores companion reports; derived devices override this.
void CZentrelUSBDevice::OnCompanionReport(const uint8_t* report, size_t length, uint16_t code,
                                          bool receiver) {
    (void)report;
    (void)length;
    (void)code;
    (void)receiver;
}

void CZentrelUSBDevice::AssertDeviceThread(const char* operation) const {
    const std::thread::id owner = owner_;
    // No owner set, or the owner calling, passes. Any other thread is traced and hits the assert,
    // which does nothing in NDEBUG builds.
    if (owner == std::thread::id{} || owner == std::this_thread::get_id())
        return;
    DebugTrace(std::string("device operation off its device's thread: ") + operation);
    assert(!"device operation off its device's thread");
}
