/*
 * Implements the lighted mouse pad on top of the USB device base. Loading a profile pushes its
 * light state into the base's light state, the settings mirror, the ripple seed, the overlays and
 * the custom steps, in that order. ReadPad runs when the link opens, ReadPadSettings refreshes the
 * mirror from the pad, and WritePadSettings writes the mirror's wire form back. EditLight chains
 * an edit from profile to save to mirror to pad. mirror_ belongs to the device thread, and
 * SetMirror copies its effect and speed bytes into atomics that the lighting thread reads.
 */
#include "devices/zentrel_mouse_pad_device.h"

#include "devices/device_types.h"
#include "devices/transfer_bracket.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"

// The default path points at the shared data folder. RestorePadDefaults loads from it.
CZentrelMousePadDevice::CZentrelMousePadDevice(Clock& clock) : CZentrelUSBDevice(clock) {
    deviceType_ = kTypeMousePad;
    profile_.SetDefaultPath(::DefaultDataFolder() + "MousePad.Json");
}

// The threads stop here, while profile_, ripple_ and the mirror atomics still exist, because
// EffectStepB and EffectStepC, run by the lighting thread, use them.
CZentrelMousePadDevice::~CZentrelMousePadDevice() {
    StopThreads();
}

void CZentrelMousePadDevice::SetProfilePaths() {
    const std::string folder = ProfileFolder();
    profile_.SetProfilePath(folder + profileFileName_ + ".Json");
    profile_.SetLibraryPath(folder + LibraryName() + ".config");
}

// The base keeps the row for LoadLightLibraryFiles, and the device index is reset to 0.
void CZentrelMousePadDevice::SetLibraryRow(int row) {
    CZentrelUSBDevice::SetLibraryRow(row);
    profile_.SetDeviceIndex(0);
    // A custom effect is read from the row its name was listed from.
    profile_.SetLibraryRow(row);
}

// The profile gets the same state the base just unpacked, so a later Save keeps it.
void CZentrelMousePadDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CZentrelUSBDevice::SetLightState(a, b, c, d);
    profile_.SetLightInfo(LightState());
}

// Every mirror change should pass through here; otherwise the lighting thread keeps playing the
// old effect and speed.
void CZentrelMousePadDevice::SetMirror(const PadBlock& mirror) {
    mirror_ = mirror;
    mirrorEffect_ = mirror[kPadByteEffect];
    mirrorSpeed_ = mirror[kPadByteSpeed];
}

// Returns 1 whatever LoadProfile did.
int CZentrelMousePadDevice::LoadPadProfile() {
    AssertDeviceThread("LoadPadProfile");
    SetProfilePaths();
    profile_.LoadProfile(profile_.GetProfilePath());
    LoadLightSettings();
    return 1;
}

int CZentrelMousePadDevice::LoadLightSettings() {
    const LightInfo light = profile_.GetLightInfo();
    SetLightInfo(light);
    PadBlock mirror = mirror_;
    // The direction the user chose goes to the pad with the rest of the light state.
    PutLightInMirror(mirror, light);
    SetMirror(mirror);
    {
        const auto leds = LockFrame();
        // A new effect starts its ripples from one lit place, so that they show
        // something without key presses (the pad has no keys).
        if (seededEffect_.exchange(light.selectItem) != light.selectItem) {
            ClearReactive();
            Reactive().wave[0] = 1;
            ripple_ = PadRippleState{};
        }
        // Taken while the frame lock is held, because DrawOverlays writes leds_. The reset flag
        // restarts the overlay state at the current time.
        RankedLock lock(overlayLock_, LockRank::Overlay);
        overlays_ = profile_.GetLightList();
        DrawOverlays(overlayState_, overlays_, leds_, true, Time().NowMs());
    }
    profile_.LoadLibrary(profile_.GetLibraryPath());
    // SetCustomSteps also restarts the custom runner, so the new steps play from their start.
    SetCustomSteps(profile_.LoadCustomEffect());
    return 1;
}

void CZentrelMousePadDevice::ApplyToPage() {
    LoadLibraries();
    ShowFunctionPage(GetPageType());
    View()->SettingsChanged();
}

// The profile, page and lighting thread are loaded even when the information block fails or the
// link is closed. The result is then kResultNoReply or the read's code.
int CZentrelMousePadDevice::ReadPad() {
    AssertDeviceThread("ReadPad");
    DeviceLink& link = CommandLink();
    int info = kResultNoReply;
    if (link.Opened()) {
        info = RunTransfer(link, {}, {[&] { return ReadInfoBlock(link, InfoBlock().data()); }});
        if (info != kResultOk)
            DebugTrace("the mouse pad's information block could not be read (result " +
                       std::to_string(info) + ")");
    }
    LoadPadProfile();
    ApplyToPage();
    // Stopped first so that the new thread begins with SkipPasses and does not replay the time
    // before.
    StopLightingThread();
    StartLightingThread();
    return info;
}

int CZentrelMousePadDevice::ReadPadSettings() {
    AssertDeviceThread("ReadPadSettings");
    DeviceLink& link = CommandLink();
    // Clearing the pause lets NextFrameWaitMs and the lighting thread draw again.
    link.SetLightPause(false);
    std::array<uint8_t, kPadReadLength> block{};
    uint8_t active = mirror_[kPadByteProfile];
    int r = kResultNoReply;
    if (link.Opened()) {
        // A failed read says nothing about the pad: the mirror stays as it was.
        if (r = ReadSettings(link, &active, 1, 0); r != kResultOk)
            return r;
        // The block sits at active × kPadReadStride; with active 1 it starts at kPadReadStride.
        if (r = ReadSettings(link, block.data(), block.size(),
                             static_cast<uint16_t>(active * kPadReadStride));
            r != kResultOk)
            return r;
    }
    // Also reached with the link closed. Then the block is all zero, active keeps the old mirror's
    // byte, and r stays kResultNoReply.
    SetMirror(PadMirrorOf(block, active, EffectModes()));
    return r;
}

int CZentrelMousePadDevice::WritePadSettings(int profile) {
    AssertDeviceThread("WritePadSettings");
    // The wire form is built from the mirror and the effect mode list. Profile 1 lands at offset
    // kPadWriteStride.
    const PadBlock block = PadWireBlock(mirror_, EffectModes());
    DeviceLink& link = CommandLink();
    // A refused or lost write is reported, not taken for success.
    return RunTransfer(link, [&link] { return link.Opened(); }, {[&] {
                           return WriteSettings(link, block.data(), block.size(),
                                                static_cast<uint16_t>(profile * kPadWriteStride));
                       }});
}

int CZentrelMousePadDevice::ReadPadStatus(StatusBytes& record) {
    AssertDeviceThread("ReadPadStatus");
    // The record is zeroed first, so a failed read hands back zeros. lastStatus_ and statusKnown_
    // change only on success.
    record.fill(0);
    DeviceLink& link = CommandLink();
    if (!link.Opened())
        return kResultNoReply;
    const int r = ReadStatus(link, record.data(), static_cast<uint8_t>(record.size()), 0);
    if (r != kResultOk)
        return r;
    record[3] = link.ViaReceiver() ? 1 : 0;
    lastStatus_ = record;
    statusKnown_ = true;
    return r;
}

void CZentrelMousePadDevice::ReadStatusBlock() {
    StatusBytes record{};
    if (ReadPadStatus(record) == kResultOk)
        View()->ShowStatus(record.data(), record.size());
}

int CZentrelMousePadDevice::RestorePadDefaults() {
    AssertDeviceThread("RestorePadDefaults");
    // The defaults replace the profile document and are saved over the active profile's file.
    // Nothing is written to the pad.
    profile_.LoadProfile(profile_.GetDefaultPath());
    LoadLightSettings();
    const int saved = profile_.Save();
    ApplyToPage();
    return saved;
}

DeviceCommit CZentrelMousePadDevice::EditLight(const LightInfo& light) {
    AssertDeviceThread("EditLight");
    SetLightInfo(light);
    profile_.SetLightInfo(light);
    DeviceCommit c;
    c.saved = profile_.Save();
    // Run after the save so that the mirror holds the new light state before WritePadSettings
    // builds its block from it.
    LoadLightSettings();
    // The lighting editor writes profile 0's block, the one the pad plays.
    c.sent = WritePadSettings(0);
    return c;
}

// The three steps run from DoEffectStep inside RunPasses, under the frame lock that guards ripple_
// and leds_.
void CZentrelMousePadDevice::EffectStepA() {
    PadWaveStep(preview_.phase, LightState(), leds_);
}

void CZentrelMousePadDevice::EffectStepB() {
    PadZoneRippleStep(preview_.phase, ripple_, Reactive(), LightState(), leds_);
}

void CZentrelMousePadDevice::EffectStepC() {
    PadLedRippleStep(preview_.phase, ripple_, Reactive(), LightState(), leds_);
}
