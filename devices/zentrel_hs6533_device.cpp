/*
 * Drives a headset: its profile files, a mirror of the settings block the headset holds, the light
 * preview and the live light stream. ReadHeadset is the full refresh on the device thread: the
 * profile, then the headset's own settings overwriting the light state, then the page and a
 * restarted lighting thread and stream. EditLight carries light edits into the profile, the mirror
 * and the headset. Published frames reach the headset through output_, which calls
 * SendLightValues.
 */
#include "devices/zentrel_hs6533_device.h"

#include "devices/device_ids.h"
#include "devices/device_types.h"
#include "devices/headset_light_effects.h"
#include "devices/transfer_bracket.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"

namespace {

constexpr int kLightReportTimeoutMs = 100;

}  // namespace

// The stream's send callback captures this, which is why the destructor stops output_ before
// anything else.
CZentrelHS6533Device::CZentrelHS6533Device(Clock& clock)
    : CZentrelUSBDevice(clock),
      output_(std::make_unique<KeyboardLightStream>(
          [this](const LightImage& values) { return SendLightValues(values); })) {
    deviceType_ = kTypeHeadset;
    // Only the default path is set here; the profile and library paths depend on the folder and
    // file name and are set by SetProfilePaths before each load.
    profile_.SetDefaultPath(::DefaultDataFolder() + "HD.Json");
}

CZentrelHS6533Device::~CZentrelHS6533Device() {
    output_->Stop();
    StopThreads();
}

void CZentrelHS6533Device::SetProfilePaths() {
    const std::string folder = ProfileFolder();
    profile_.SetProfilePath(folder + profileFileName_ + ".Json");
    profile_.SetLibraryPath(folder + LibraryName() + ".config");
}

void CZentrelHS6533Device::SetLibraryRow(int row) {
    CZentrelUSBDevice::SetLibraryRow(row);
    profile_.SetDeviceIndex(0);
    // A custom effect is read from the row its name was listed from.
    profile_.SetLibraryRow(row);
}

void CZentrelHS6533Device::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CZentrelUSBDevice::SetLightState(a, b, c, d);
    profile_.SetLightInfo(LightState());
}

void CZentrelHS6533Device::SetMirror(const HeadsetBlock& mirror) {
    mirror_ = mirror;
    mirrorEffect_ = mirror[kPadByteEffect];
    mirrorSpeed_ = mirror[kPadByteSpeed];
}

int CZentrelHS6533Device::LoadHeadsetProfile() {
    AssertDeviceThread("LoadHeadsetProfile");
    SetProfilePaths();
    profile_.LoadProfile(profile_.GetProfilePath());
    LoadLightSettings();
    sound_.LoadFromProfile();
    return 1;
}

int CZentrelHS6533Device::LoadLightSettings() {
    const LightInfo light = profile_.GetLightInfo();
    SetLightInfo(light);
    // The mirror is edited on a copy and put back through SetMirror, so the cached effect and
    // speed follow the new light.
    HeadsetBlock mirror = mirror_;
    PutLightInMirror(mirror, light);
    SetMirror(mirror);
    {
        const auto leds = LockFrame();
        // A new effect starts its ripples from one lit place (the headset has no keys).
        if (seededEffect_.exchange(light.selectItem) != light.selectItem) {
            ClearReactive();
            Reactive().wave[0] = 1;
            ripple_ = PadRippleState{};
        }
        RankedLock lock(overlayLock_, LockRank::Overlay);
        overlays_ = profile_.GetLightList();
        DrawOverlays(overlayState_, overlays_, leds_, true, Time().NowMs());
    }
    profile_.LoadLibrary(profile_.GetLibraryPath());
    SetCustomSteps(profile_.LoadCustomEffect());
    return 1;
}

void CZentrelHS6533Device::ApplyToPage() {
    LoadLibraries();
    ShowFunctionPage(GetPageType());
    View()->SettingsChanged();
}

int CZentrelHS6533Device::ReadHeadset() {
    AssertDeviceThread("ReadHeadset");
    // The profile loads before the settings read, so the headset's values read next overwrite the
    // profile's light state rather than the reverse.
    LoadHeadsetProfile();
    const int r = ReadHeadsetSettings();
    ApplyToPage();
    // The lighting thread restarts and the stream forgets what it last sent, so the next frame
    // goes out even if it matches the last one.
    StopLightingThread();
    StartLightingThread();
    output_->Forget();
    output_->Start();
    return r;
}

int CZentrelHS6533Device::ReadHeadsetSettings() {
    AssertDeviceThread("ReadHeadsetSettings");
    DeviceLink& link = CommandLink();
    link.SetLightPause(false);
    if (!link.Opened())
        return kResultNoReply;
    std::array<uint8_t, kPadReadLength> block{};
    uint8_t active = 0;
    // A failed read says nothing about the headset: the mirror stays as it was.
    int r = ReadSettings(link, &active, 1, 0);
    if (r != kResultOk)
        return r;
    r = ReadSettings(link, block.data(), block.size(),
                     static_cast<uint16_t>(active * kPadReadStride));
    if (r != kResultOk)
        return r;
    SetMirror(PadMirrorOf(block, active, EffectModes()));
    // The page shows what the headset does: its lights follow the mirror, so
    // the light state takes the effect, colour and levels read, and the
    // profile keeps them too (a reload of the light state from the profile, an
    // LED's own effect edited say, would otherwise bring back what the
    // headset does not do).
    const LightInfo held = LightOfMirror(mirror_, LightState(), EffectModes().size());
    SetLightInfo(held);
    if (profile_.GetLightInfo() != held) {
        profile_.SetLightInfo(held);
        if (const int saved = profile_.Save(); saved != 0)
            DebugTrace("the headset's light state could not be kept in the profile (error " +
                       std::to_string(saved) + ")");
    }
    return r;
}

int CZentrelHS6533Device::WriteHeadsetSettings(int profile) {
    AssertDeviceThread("WriteHeadsetSettings");
    // The wire block is built from the mirror, so the light must already be in the mirror
    // (LoadLightSettings) before this write.
    const HeadsetBlock block = PadWireBlock(mirror_, EffectModes());
    DeviceLink& link = CommandLink();
    // A refused or lost write is reported, not taken for success.
    return RunTransfer(link, [&link] { return link.Opened(); }, {[&] {
                           return WriteSettings(link, block.data(), block.size(),
                                                static_cast<uint16_t>(profile * kPadWriteStride));
                       }});
}

int CZentrelHS6533Device::ReadHeadsetStatus(HeadsetStatus& record) {
    AssertDeviceThread("ReadHeadsetStatus");
    // Zeroed first, so a caller sees zeros after a failed read; lastStatus_ and statusKnown_
    // change only on success.
    record.fill(0);
    DeviceLink& link = CommandLink();
    if (!link.Opened())
        return kResultNoReply;
    const int r = ReadStatus(link, record.data(), static_cast<uint8_t>(record.size()), 0);
    if (r != kResultOk)
        return r;
    record[3] = 0;  // the headset has no receiver
    lastStatus_ = record;
    statusKnown_ = true;
    return r;
}

void CZentrelHS6533Device::ReadStatusBlock() {
    HeadsetStatus record{};
    if (ReadHeadsetStatus(record) == kResultOk)
        View()->ShowStatus(record.data(), record.size());
}

int CZentrelHS6533Device::RestoreHeadsetDefaults() {
    AssertDeviceThread("RestoreHeadsetDefaults");
    // The user equalisers are the user's own work: they survive the reset.
    const std::vector<std::wstring> names = profile_.GetCustomEqNames();
    std::vector<std::vector<int>> curves;
    for (size_t i = 0; i < names.size(); ++i)
        curves.push_back(profile_.GetCustomEqValues(static_cast<int>(i)));
    profile_.LoadProfile(profile_.GetDefaultPath());
    profile_.SetCustomEqNames(names);
    for (size_t i = 0; i < curves.size(); ++i)
        profile_.SetCustomEqValues(static_cast<int>(i), curves[i]);
    LoadLightSettings();
    sound_.LoadFromProfile();
    const int saved = profile_.Save();
    ApplyToPage();
    return saved;
}

int CZentrelHS6533Device::StartAudio() {
    AssertDeviceThread("StartAudio");
    const int r = sound_.StartAudio();
    View()->SettingsChanged();
    return r;
}

DeviceCommit CZentrelHS6533Device::EditLight(const LightInfo& light) {
    AssertDeviceThread("EditLight");
    SetLightInfo(light);
    profile_.SetLightInfo(light);
    DeviceCommit c;
    // The profile is saved, then the mirror is refreshed through LoadLightSettings, then the
    // headset is written. Both results go back to the caller, and a failed save does not stop the
    // send.
    c.saved = profile_.Save();
    LoadLightSettings();
    c.sent = WriteHeadsetSettings(0);
    return c;
}

void CZentrelHS6533Device::EffectStepA() {
    HeadsetWaveStep(preview_.phase, LightState(), leds_);
}

void CZentrelHS6533Device::EffectStepB() {
    PadZoneRippleStep(preview_.phase, ripple_, Reactive(), LightState(), leds_, kHeadsetPairs);
}

void CZentrelHS6533Device::EffectStepC() {
    PadLedRippleStep(preview_.phase, ripple_, Reactive(), LightState(), leds_);
}

// ---- the light output ----

bool CZentrelHS6533Device::FramesWantedUnseen() const {
    return LightControl() && const_cast<CZentrelHS6533Device*>(this)->CommandLink().Opened();
}

void CZentrelHS6533Device::OnFramePublished(const std::shared_ptr<const LedFrame>& frame) {
    // Frames published while the program does not hold the lights are dropped, not queued.
    if (frame && LightControl())
        output_->Offer(HeadsetLightValues(*frame));
}

void CZentrelHS6533Device::OnLightControl(bool on) {
    if (!on)
        return;
    // The headset shows what it was last sent only while the program has the
    // lights: the current frame goes again.
    output_->Forget();
    if (const std::shared_ptr<const LedFrame> frame = Frame())
        output_->Offer(HeadsetLightValues(*frame));
    WakeLightingThread();
}

StreamSendResult CZentrelHS6533Device::SendLightValues(const LightImage& values) {
    DeviceLink& link = CommandLink();
    if (!link.Opened())
        return {kResultNoReply, true};
    const HeadsetLightReports reports = MakeHeadsetLightReports(values);
    for (const HeadsetLightReport& report : reports) {
        size_t written = 0;
        // The I/O lock is taken for each report in turn rather than for the whole frame. Any write
        // not returning 1 ends the frame with kResultWriteFailed.
        std::lock_guard io(link.IoLock());
        if (link.WiredInterface().Write(report.data(), report.size(), &written,
                                        kLightReportTimeoutMs) != 1)
            return {kResultWriteFailed, true};
    }
    return {kResultOk, true};
}

// ---- synchronisation ----

void CZentrelHS6533Device::OnCompanionReport(const uint8_t* report, size_t length, uint16_t code,
                                             bool) {
    // With three bytes or more, the code passed in is replaced by bytes 1 and 2 read low byte
    // first: 0x34 then 0x12 give 0x1234.
    if (length >= 3)
        code = static_cast<uint16_t>(report[1] | (report[2] << 8));
    DebugTrace("接收到自动添加设备的同步信息要求  TEST");
    // Only the headset's sync code arms the sync timer; nothing more happens here until the timer
    // fires after kHeadsetSyncDelayMs.
    if (code == kHeadsetSyncCode)
        Events()->ArmEntryTimer(kTimerSync, kHeadsetSyncDelayMs);
}
