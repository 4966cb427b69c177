/*
 * Drives the keyboard over the command link: it reads the keyboard's layout (info block, key
 * table, LED map), settings block and status, keeps the JSON profile in step with them, and runs
 * the lighting (effects, custom colours, music effects and a live LED stream). ReadKeyboard sets
 * the order: layout first, then the profile, then the position maps, which need both the key table
 * and the profile's keys, then the settings. The maps (maps_.slot, maps_.led) tie key positions to
 * device slots and LEDs and feed custom colours, key events and stream images. The frame lock
 * guards effects_, leds_ and audio_, hostMutex_ guards bands_ and colour30_, and streamMutex_
 * guards streamLeds_ and streamBytes_.
 */
#include "devices/zentrel_keyboard_device.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "devices/button_slot_map.h"
#include "devices/device_ids.h"
#include "devices/device_types.h"
#include "devices/key_codes.h"
#include "devices/key_table_image.h"
#include "devices/macro_block.h"
#include "devices/macro_count.h"
#include "devices/transfer_bracket.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"

namespace {

// Key-assignment categories whose param1 is a macro index; DropMissingMacros resets these when the
// index is past the library's macro count.
constexpr uint8_t kCategoryMacro = 0x70;
constexpr uint8_t kCategoryMacroHeld = 0x71;
// A companion sync code that also asks for the profile file to be reloaded at the next settings
// read, through reloadOnSync_.
constexpr uint16_t kCodeReloadProfile = 1026;
constexpr size_t kLayoutBufferSize = 512;
// The custom-colour and stream images hold three bytes per LED, so LED indices above 169 cannot be
// placed in them (169 × 3 + 2 = 509).
constexpr size_t kCustomImageSize = 512;

}  // namespace

// The stream sends through SendStreamImage on this object, so the stream must stop before the
// members it reaches are torn down.
CZentrelKeyboardDevice::CZentrelKeyboardDevice(Clock& clock)
    : CZentrelUSBDevice(clock),
      stream_(std::make_unique<KeyboardLightStream>(
          [this](const LightImage& image) { return SendStreamImage(image); })) {
    deviceType_ = kTypeKeyboard;
    effects_.Reset();
    profile_.SetDefaultPath(::DefaultDataFolder() + "keyboard.Json");
    maps_.slot.fill(kKeyboardUnmapped);
    maps_.led.fill(kKeyboardUnmapped);
}

// The stream is stopped before the threads so its callback no longer reaches the link or the maps
// while they are shut down.
CZentrelKeyboardDevice::~CZentrelKeyboardDevice() {
    stream_->Stop();
    StopThreads();
}

// On a cable, an opened link is enough. Through the receiver, the wireless query must also
// succeed, so a keyboard that is switched off but paired reads as unreachable.
bool CZentrelKeyboardDevice::Reachable() {
    DeviceLink& link = CommandLink();
    return link.Opened() && (!link.ViaReceiver() || QueryWireless(link));
}

std::vector<int> CZentrelKeyboardDevice::EffectCodes() const {
    return Library().modes;
}

// Both paths lie in the profile folder: the profile from profileFileName_ with ".Json", the
// library from LibraryName() with ".config".
void CZentrelKeyboardDevice::SetProfilePaths() {
    const std::string folder = ProfileFolder();
    profile_.SetProfilePath(folder + profileFileName_ + ".Json");
    profile_.SetLibraryPath(folder + LibraryName() + ".config");
}

void CZentrelKeyboardDevice::SetLibraryRow(int row) {
    CZentrelUSBDevice::SetLibraryRow(row);
    profile_.SetDeviceIndex(0);
    // A custom effect is read from the row its name was listed from.
    profile_.SetLibraryRow(row);
}

// The profile gets a copy of the state just set, so a later Save and WriteKeyboardSettings (which
// builds from the profile) use it.
void CZentrelKeyboardDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CZentrelUSBDevice::SetLightState(a, b, c, d);
    profile_.SetLightInfo(LightState());
}

// Always returns 1. It reloads keys, system and lights from the file but leaves the position maps
// alone; ReadKeyboard rebuilds them afterwards.
int CZentrelKeyboardDevice::LoadSelectedProfile() {
    AssertDeviceThread("LoadSelectedProfile");
    SetProfilePaths();
    profile_.LoadProfile(profile_.GetProfilePath());
    keys_ = profile_.GetKeyList();
    system_ = profile_.GetKeyboardSystem();
    LoadLightSettings();
    return 1;
}

// ---- layout ----

int CZentrelKeyboardDevice::ReadKeyboardLayout() {
    // Nothing is assigned before the transfer succeeds, so on any failure the previous layout,
    // maps and stream LEDs stay as they were.
    AssertDeviceThread("ReadKeyboardLayout");
    DeviceLink& link = CommandLink();
    if (!link.Opened())
        return kResultNoReply;
    auto& info = InfoBlock();
    // One transfer buffer for both tables; bytes past what was read stay zero.
    std::vector<uint8_t> table(kLayoutBufferSize, 0);
    std::vector<uint8_t> leds(kLayoutBufferSize, 0);
    size_t slots = 0;
    // The slot count comes from the info block just read, and the link is told the table length in
    // bytes: for example 40 slots ask for 120.
    auto takeLength = [&] {
        slots = info[kInfoKeySlotsByte];
        // More slots than the 512-byte table holds: the tables cannot be read.
        return link.SetTableLength(static_cast<unsigned>(slots * 3)) ? kResultOk
                                                                     : kResultDeviceRefused;
    };
    const int read = RunTransfer(link, [this] { return Reachable(); },
                                 {[&] { return ReadInfoBlock(link, info.data()); }, takeLength,
                                  [&] { return ReadKeyTable(link, table.data()); },
                                  [&] { return ReadLedMap(link, leds.data()); }});
    if (read != kResultOk) {
        DebugTrace("the keyboard's layout could not be read (result " + std::to_string(read) + ")");
        return read;
    }
    // The buffers are trimmed to what the keyboard reported: three key-table bytes and one LED
    // byte per slot.
    table.resize(slots * 3);
    leds.resize(slots);
    keyTable_ = std::move(table);
    ledMap_ = std::move(leds);
    slotCount_ = slots;
    layoutRead_ = true;
    // The maps depend on the new table, and the stream's LED list depends on the maps, so both are
    // rebuilt in this order.
    RebuildPositionMaps();
    RefreshStreamLeds();
    return kResultOk;
}

// The file name carries the vendor and product ids as four upper-case hex digits each, so each
// model keeps its own learned slots; vendor 0x1A2B with product 0x000C gives
// "KeySlots_1A2B_000C.json".
std::string CZentrelKeyboardDevice::SlotMapPath() {
    char name[64];
    std::snprintf(name, sizeof name, "KeySlots_%04X_%04X.json", Identity().vendorId,
                  Identity().productId);
    return ProfileFolder() + name;
}

// Does nothing until a layout has been read. Learned slots come from the file, with negative
// entries taken as unmapped, and are combined with what the profile's keys were last planned onto.
void CZentrelKeyboardDevice::RebuildPositionMaps() {
    if (!layoutRead_)
        return;
    const std::string path = SlotMapPath();
    const std::vector<int> file = LoadSlotList(path, kKeyboardPositionCount);
    std::array<uint8_t, kKeyboardPositionCount> learned{};
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        learned[j] = file[j] < 0 ? kKeyboardUnmapped : static_cast<uint8_t>(file[j]);
    // What each learned slot was last given (macros carry the slot numbers of this walk).
    std::vector<KeyTriple> given(kKeyboardPositionCount, KeyTriple{0xFF, 0xFF, 0xFF});
    const KeyPositions positions{learned, kKeyboardUnmapped, slotCount_};
    for (const PlacedKey& p :
         PlanKeyTable(keys_, positions, static_cast<size_t>(MacroCount())).placed)
        if (p.key < given.size())
            given[p.key] = KeyTriple{p.sent.category, p.sent.param1, p.sent.param2};
    maps_ = BuildKeyboardPositionMaps(keyTable_, slotCount_, ledMap_, learned, given);
    std::vector<int> now(kKeyboardPositionCount, -1);
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (maps_.slot[j] != kKeyboardUnmapped)
            now[j] = maps_.slot[j];
    // The file is written only when the maps changed. A failed write is only traced, and the new
    // maps are still used.
    if (now != file && SaveSlotList(path, now) != 0)
        DebugTrace("the key slot map could not be kept: " + path);
}

// ---- settings block ----

void CZentrelKeyboardDevice::ApplyBlock(const KeyboardBlock& block) {
    // The kept copy has byte 16 cleared, while the values below are decoded from the block as
    // received. ReadKeyboardSettings reapplies this copy when the link is closed.
    rawBlock_ = block;
    rawBlock_[16] = 0;
    const std::vector<int> codes = EffectCodes();
    const KeyboardBlockValues v = ReadKeyboardBlock(block, codes);
    LightInfo light = LightState();
    const uint8_t before = light.selectItem;
    // 0xFE (or a code the list does not know): the effect the host shows stays.
    if (v.effect)
        light.selectItem = *v.effect;
    light.light = v.light;
    light.speed = v.speed;
    light.fx = v.fx;
    light.multiColor = v.multiColor;
    light.red = v.red;
    light.green = v.green;
    light.blue = v.blue;
    light.zzccLedMode = v.zzccLedMode;
    light.customGroup = v.customGroup;
    SetLightInfo(light);
    // The mirror is set before the reset so the lighting thread sees the new effect together with
    // its prepared state.
    mirrorEffect_ = light.selectItem;
    // The custom effect is reset even when unchanged, because its colours may have changed while
    // the effect number stayed the same.
    if (light.selectItem != before || light.selectItem == kKeyboardCustomEffect) {
        ResetEffect(light.selectItem);
        if (light.selectItem == kKeyboardCustomEffect)
            ApplyCustomColours();
    }
    system_.wFlag = v.wFlag;
    system_.key6Flag = v.key6Flag;
    system_.winFlag = v.winFlag;
}

// With the link closed, the last kept block is reapplied and saved, and the call returns success.
// The light pause is lifted in either case.
int CZentrelKeyboardDevice::ReadKeyboardSettings() {
    AssertDeviceThread("ReadKeyboardSettings");
    DeviceLink& link = CommandLink();
    link.SetLightPause(false);
    KeyboardBlock block = rawBlock_;
    if (link.Opened()) {
        if (!Reachable())
            return kResultNoReply;
        uint8_t active = 0;
        // One byte at offset 0 holds the active profile number. Its block starts at that number
        // times the stride, so profile 2 is read from offset 2 × kKeyboardBlockStride.
        if (const int r = ReadSettings(link, &active, 1, 0); r != kResultOk)
            return r;
        if (const int r = ReadSettings(link, block.data(), block.size(),
                                       static_cast<uint16_t>(active * kKeyboardBlockStride));
            r != kResultOk)
            return r;
        // The active profile changes only after both reads succeed, so a failed read keeps writes
        // aimed at the previous profile.
        activeProfile_ = active;
    }
    // The profile file is rewritten after every successful read, or after a closed-link reapply.
    ApplyBlock(block);
    profile_.SetLightInfo(LightState());
    profile_.SetKeyboardSystem(system_);
    profile_.Save();
    return kResultOk;
}

// The block is built from the profile's stored light and system values, not from LightState(), so
// callers must store their edits in the profile first (as CommitSystem does).
int CZentrelKeyboardDevice::WriteKeyboardSettings(int profile, int firstByte) {
    AssertDeviceThread("WriteKeyboardSettings");
    const std::vector<int> codes = EffectCodes();
    const KeyboardBlock block =
        BuildKeyboardBlock(static_cast<uint8_t>(firstByte), profile_.GetLightInfo(),
                           profile_.GetKeyboardSystem(), codes);
    DeviceLink& link = CommandLink();
    // A refused or lost write is reported, not taken for success.
    return RunTransfer(link, [this] { return Reachable(); }, {[&] {
                           return WriteSettings(
                               link, block.data(), block.size(),
                               static_cast<uint16_t>(profile * kKeyboardBlockStride));
                       }});
}

// Settings are read even when the layout read fails, and the layout's failure is the result
// reported first.
int CZentrelKeyboardDevice::ReadKeyboard() {
    AssertDeviceThread("ReadKeyboard");
    const int layout = ReadKeyboardLayout();
    LoadSelectedProfile();
    // After the profile: it tells what the learned slots were given.
    RebuildPositionMaps();
    const int settings = ReadKeyboardSettings();
    ApplyToPage();
    // The lighting thread is restarted after the settings so it starts from the effect just
    // applied. The stream is told to forget before it starts again.
    StopLightingThread();
    StartLightingThread();
    stream_->Forget();
    stream_->Start();
    return layout != kResultOk ? layout : settings;
}

void CZentrelKeyboardDevice::ReadActiveProfile() {
    AssertDeviceThread("ReadActiveProfile");
    // exchange clears the flag as it reads it, so one reload request reloads the file at most
    // once.
    if (reloadOnSync_.exchange(false))
        LoadSelectedProfile();
    ReadKeyboardSettings();
    ApplyToPage();
}

int CZentrelKeyboardDevice::ReadKeyboardStatus(std::array<uint8_t, 6>& record) {
    AssertDeviceThread("ReadKeyboardStatus");
    // The record is zeroed first, so a refused or skipped read returns zeros.
    record.fill(0);
    DeviceLink& link = CommandLink();
    if (!link.Opened() || SkipStatus() || !QueryWireless(link))
        return kResultNoReply;
    const int r = ReadStatus(link, record.data(), 6, 0);
    // Byte 3 is overwritten with the link kind (1 through the receiver, 0 on a cable), whatever
    // the keyboard sent and even when the read failed.
    record[3] = link.ViaReceiver() ? 1 : 0;
    return r;
}

void CZentrelKeyboardDevice::ReadStatusBlock() {
    std::array<uint8_t, 6> record{};
    // The page is updated only with a record that was read successfully.
    if (ReadKeyboardStatus(record) == kResultOk)
        View()->ShowStatus(record.data(), record.size());
}

// ---- lighting ----

int CZentrelKeyboardDevice::LoadLightSettings() {
    const LightInfo light = profile_.GetLightInfo();
    const int before = mirrorEffect_;
    SetLightInfo(light);
    mirrorEffect_ = light.selectItem;
    SetAudioLight(profile_.GetAudioLightInfo());
    if (light.selectItem != before || light.selectItem == kKeyboardCustomEffect) {
        ResetEffect(light.selectItem);
        if (light.selectItem == kKeyboardCustomEffect)
            ApplyCustomColours();
    }
    {
        const auto leds = LockFrame();
        // For effect 24 the effect levels start again from zero.
        if (light.selectItem == 24)
            effects_.level.fill(0);
        preview_.phase = 0;
        // The overlay lock is taken inside the frame lock, so code that holds both must take them
        // in this order.
        RankedLock lock(overlayLock_, LockRank::Overlay);
        overlays_ = profile_.GetLightList();
        DrawOverlays(overlayState_, overlays_, leds_, true, Time().NowMs());
    }
    // The library and custom steps are loaded after the frame is drawn, from the profile's library
    // path. The result is always 1.
    profile_.LoadLibrary(profile_.GetLibraryPath());
    SetCustomSteps(profile_.LoadCustomEffect());
    return 1;
}

// Custom colours are looked up by position and placed on the LED mapped to that position. Unmapped
// positions and LEDs past the frame are skipped. The colours are then written to the keyboard
// after the frame lock is released.
void CZentrelKeyboardDevice::ApplyCustomColours() {
    const int group = profile_.GetCustomGroupIndex();
    const std::vector<CustomColor> colours =
        profile_.GetCustomColors(group, static_cast<int>(kKeyboardPositionCount));
    {
        const auto lock = LockFrame();
        for (size_t j = 0; j < colours.size() && j < kKeyboardPositionCount; ++j) {
            const uint8_t led = maps_.led[j];
            if (led == kKeyboardUnmapped || led >= leds_.size())
                continue;
            const CustomColor& c = colours[j];
            leds_[led] = LedColour{c.red, c.green, c.blue, c.alpha};
        }
    }
    WriteCustomColors();
}

// Returns success without sending unless the custom effect is active. It needs a read layout with
// slots, and a reachable keyboard.
int CZentrelKeyboardDevice::WriteCustomColors() {
    AssertDeviceThread("WriteCustomColors");
    const LightInfo light = LightState();
    if (light.selectItem != kKeyboardCustomEffect)
        return kResultOk;
    DeviceLink& link = CommandLink();
    if (!layoutRead_ || slotCount_ == 0 || !Reachable())
        return kResultNoReply;
    const std::vector<CustomColor> colours =
        profile_.GetCustomColors(light.customGroup, static_cast<int>(kKeyboardPositionCount));
    std::vector<uint8_t> image(kCustomImageSize, 0);
    // LED n takes bytes 3n to 3n+2 of the image, so LED 5 fills bytes 15, 16 and 17. Slots with no
    // mapped position stay black.
    for (size_t j = 0; j < colours.size() && j < kKeyboardPositionCount; ++j) {
        const uint8_t led = maps_.led[j];
        if (led == kKeyboardUnmapped || led > kKeyboardPositionCount ||
            led * 3u + 2 >= image.size())
            continue;
        image[led * 3u] = colours[j].red;
        image[led * 3u + 1] = colours[j].green;
        image[led * 3u + 2] = colours[j].blue;
    }
    // Only the first slotCount_ × 3 bytes are sent, in the 512-byte block layout, for the light's
    // custom group.
    const int r =
        WriteLightTable(link, image.data(), slotCount_ * 3, light.customGroup, kCustomImageSize);
    if (r != kResultOk)
        DebugTrace("the keyboard did not take the custom colours (result " + std::to_string(r) +
                   ")");
    return r;
}

int CZentrelKeyboardDevice::ReadCustomColors(int block, size_t length,
                                             std::vector<uint8_t>& table) {
    AssertDeviceThread("ReadCustomColors");
    // The table is resized to length and zero-filled before the keyboard's light table for block
    // is read into it.
    table.assign(length, 0);
    return ReadLightTable(CommandLink(), table.data(), length, block, kCustomImageSize);
}

// ---- key data ----

int CZentrelKeyboardDevice::MacroCount() {
    return LibraryMacroCount(ProfileFolder());
}

// The current slot map, with its unmapped marker and slot count, as the key-table and macro
// planners expect it.
KeyPositions CZentrelKeyboardDevice::Positions() const {
    return {maps_.slot, kKeyboardUnmapped, slotCount_};
}

std::vector<int> CZentrelKeyboardDevice::ListUsedMacros() {
    return MacroSlotOrder(keys_, Positions(), static_cast<size_t>(MacroCount()));
}

// Sending needs the key table read from the keyboard, because the image is built on top of it and
// slots no key claims keep their existing bytes.
int CZentrelKeyboardDevice::SendKeyTable(const std::vector<KeyEntry>& keys) {
    AssertDeviceThread("SendKeyTable");
    DeviceLink& link = CommandLink();
    // Without a table read from the keyboard the unmapped slots are unknown.
    if (!layoutRead_ || keyTable_.empty() || !Reachable())
        return kResultNoReply;
    std::array<uint8_t, kInfoBlockBytes> fresh{};
    // A fresh info block replaces the cached one only if it was read. Otherwise the previous one
    // is used for the macro count and capacity.
    if (ReadInfoBlock(link, fresh.data()) == kResultOk)
        InfoBlock() = fresh;
    const std::vector<uint8_t> image =
        BuildKeyTableImage(keys, Positions(), static_cast<size_t>(MacroCount()), keyTable_);
    if (image.empty() || !link.SetTableLength(static_cast<unsigned>(image.size())))
        return kResultNoReply;
    return RunTransfer(link, [this] { return Reachable(); }, {[&] {
                           const int written = WriteKeyTable(link, image.data(), 0);
                           // Only a written table becomes keyTable_. The maps and stream LEDs are
                           // rebuilt from it so later sends and the stream use what the keyboard
                           // now holds.
                           if (written == kResultOk) {
                               keyTable_ = image;
                               RebuildPositionMaps();
                               RefreshStreamLeds();
                           }
                           return written;
                       }});
}

// Returns 0 both when the keyboard is unreachable and when no macro block results. A nonzero
// encoder result (for example, over the capacity in the info block) is returned unchanged.
int CZentrelKeyboardDevice::SendMacros() {
    AssertDeviceThread("SendMacros");
    DeviceLink& link = CommandLink();
    if (!Reachable())
        return 0;
    std::array<uint8_t, kInfoBlockBytes> fresh{};
    if (ReadInfoBlock(link, fresh.data()) == kResultOk)
        InfoBlock() = fresh;
    const std::vector<int> order = ListUsedMacros();
    std::vector<uint8_t> block;
    const int refused =
        EncodeLibraryMacroBlock(ProfileFolder(), order, InfoBlock()[kMacroCapacityInfoByte], block);
    if (refused != 0)
        return refused;
    if (block.empty())
        return 0;
    return SendMacroBlockWhileReachable(link, block, [this] { return Reachable(); });
}

// A positive macro result stops before the key table, and keyTableSent stays false. Otherwise r is
// -1 if either part is negative, else 0.
KeyDataResult CZentrelKeyboardDevice::SendKeyData() {
    AssertDeviceThread("SendKeyData");
    KeyDataResult out;
    out.macros = SendMacros();
    if (out.macros > 0) {
        out.r = out.macros;
        return out;
    }
    out.keyTable = SendKeyTable(keys_);
    out.keyTableSent = true;
    out.r = out.macros < 0 || out.keyTable < 0 ? -1 : 0;
    return out;
}

// A macro key whose index is past the library's count goes back to its default. With 3 macros,
// indices 0 to 2 stay and index 3 is reset. Nothing is saved or sent unless at least one key
// changed.
void CZentrelKeyboardDevice::DropMissingMacros() {
    const int macros = MacroCount();
    bool changed = false;
    for (KeyEntry& key : keys_) {
        const uint8_t category = key.current.category;
        if ((category == kCategoryMacro || category == kCategoryMacroHeld) &&
            key.current.param1 >= macros) {
            key.current = key.defaultAssignment;
            changed = true;
        }
    }
    if (!changed)
        return;
    profile_.SetKeyList(keys_);
    profile_.Save();
    SendKeyAssignments();
    View()->SettingsChanged();
}

MacroDeleteOutcome CZentrelKeyboardDevice::DeleteMacro(int index,
                                                       const std::vector<std::string>& profilePaths,
                                                       std::function<bool()> confirmInUse,
                                                       KeyDataResult* sent) {
    AssertDeviceThread("DeleteMacro");
    MacroDeleteRequest request;
    request.folder = ProfileFolder();
    request.index = index;
    request.profilePaths = profilePaths;
    request.currentProfilePath = profile_.GetProfilePath();
    request.currentKeys = &keys_;
    request.confirmInUse = std::move(confirmInUse);
    // The deletion code gives back the fixed-up key list for the current profile, and this
    // callback makes it the live list and saves it.
    request.storeCurrent = [this](const std::vector<KeyEntry>& keys) {
        keys_ = keys;
        profile_.SetKeyList(keys_);
        return profile_.Save();
    };
    const MacroDeleteOutcome out = DeleteMacroWithKeyFixUp(request);
    // Key data is sent again only when the current profile's keys changed. The send result is
    // copied out only if the caller passed a place for it.
    if (out.result == MacroDeleteResult::kDeleted && out.currentChanged) {
        const KeyDataResult r = SendKeyData();
        if (sent)
            *sent = r;
        View()->SettingsChanged();
    }
    return out;
}

// Returns EINVAL for a position past the key list. The stored assignment always carries its own
// position as keyIndex. The result is the profile save's, and nothing is sent to the keyboard.
int CZentrelKeyboardDevice::StoreKeyAssignment(size_t position, const KeyAssignment& current) {
    AssertDeviceThread("StoreKeyAssignment");
    if (position >= keys_.size())
        return EINVAL;
    keys_[position].current = current;
    keys_[position].current.keyIndex = static_cast<uint16_t>(position);
    profile_.SetKeyList(keys_);
    return profile_.Save();
}

// The defaults file is loaded into the profile and then saved to the profile's own path, so the
// user's file is overwritten. The save result is returned.
int CZentrelKeyboardDevice::RestoreKeyboardDefaults() {
    AssertDeviceThread("RestoreKeyboardDefaults");
    profile_.LoadProfile(profile_.GetDefaultPath());
    keys_ = profile_.GetKeyList();
    system_ = profile_.GetKeyboardSystem();
    LoadLightSettings();
    const int saved = profile_.Save();
    ApplyToPage();
    return saved;
}

void CZentrelKeyboardDevice::ApplyToPage() {
    ShowFunctionPage(GetPageType());
    View()->SettingsChanged();
}

// ---- edits ----

DeviceCommit CZentrelKeyboardDevice::CommitSystem(bool writesDevice) {
    AssertDeviceThread("CommitSystem");
    profile_.SetKeyboardSystem(system_);
    DeviceCommit c;
    c.saved = profile_.Save();
    c.sent = writesDevice ? WriteKeyboardSettings(activeProfile_, 0) : kResultOk;
    return c;
}

// Each setter starts from the profile's stored system, so unsaved changes in system_ are dropped.
// Polling rate and flags are written to the active profile; repeat rate and delay are only saved.
DeviceCommit CZentrelKeyboardDevice::SetPollingRate(int option) {
    system_ = profile_.GetKeyboardSystem();
    system_.pollingRate = static_cast<uint16_t>(option);
    return CommitSystem(true);
}

DeviceCommit CZentrelKeyboardDevice::SetFlag(KeyboardFlag flag, bool on) {
    system_ = profile_.GetKeyboardSystem();
    const uint16_t v = on ? 1 : 0;
    switch (flag) {
        case KeyboardFlag::Key6:
            system_.key6Flag = v;
            break;
        case KeyboardFlag::W:
            system_.wFlag = v;
            break;
        case KeyboardFlag::WinLock:
            system_.winFlag = v;
            break;
    }
    return CommitSystem(true);
}

DeviceCommit CZentrelKeyboardDevice::SetRepeatRate(int value) {
    system_ = profile_.GetKeyboardSystem();
    system_.repeat = static_cast<uint16_t>(value);
    return CommitSystem(false);
}

DeviceCommit CZentrelKeyboardDevice::SetRepeatDelay(int option) {
    system_ = profile_.GetKeyboardSystem();
    system_.repeatDelay = static_cast<uint16_t>(option);
    return CommitSystem(false);
}

// Each effect kind chooses its lighting step, and the custom kind (or any value past the switch)
// falls to the custom step.
CZentrelUSBDevice::LightStep CZentrelKeyboardDevice::EffectTable(uint8_t effect) const {
    switch (KeyboardKindOf(effect)) {
        case KeyboardEffectKind::Own:
            return LightStep::Own;
        case KeyboardEffectKind::Spectrum:
            return LightStep::Spectrum;
        case KeyboardEffectKind::Breathing:
            return LightStep::Breathing;
        case KeyboardEffectKind::Static:
            return LightStep::Static;
        case KeyboardEffectKind::Flash:
            return LightStep::Flash;
        case KeyboardEffectKind::BreathingFourColour:
            return LightStep::BreathingFourColour;
        case KeyboardEffectKind::FlashFourColour:
            return LightStep::FlashFourColour;
        case KeyboardEffectKind::Off:
            return LightStep::Off;
        case KeyboardEffectKind::Custom:
            break;
    }
    return LightStep::Custom;
}

// ---- the keyboard's own effects ----

void CZentrelKeyboardDevice::RunOwnEffect(uint8_t effect) {
    // The host inputs are copied under hostMutex_, so the effect runs on a consistent snapshot
    // without holding that lock.
    KeyboardHostInput host;
    host.audio = audio_;
    {
        std::lock_guard lock(hostMutex_);
        host.colour = colour30_;
        // Every music frame takes the values delivered since the last one; in
        // mode 2 the beat detection consumes them.
        if (effect == 29 && audio_.audioMode != 2) {
            host.bands = bands_;
            bands_.fill(0);
        }
    }
    RunKeyboardEffect(effect, KeyboardFrame{effects_, preview_, LightState(), leds_}, host);
}

// The effect state, preview phase and music bands all start again, so a new effect shows no
// leftover levels.
void CZentrelKeyboardDevice::EffectStepA() {
    effects_.Reset();
    preview_.phase = 0;
    std::lock_guard lock(hostMutex_);
    bands_.fill(0);
}

void CZentrelKeyboardDevice::EffectStepB() {
    RenderWave(effects_, LightState().multiColor != 0);
}

void CZentrelKeyboardDevice::EffectStepC() {
    AdvanceWave(effects_);
}

// The frame lock is held across the whole reset, and EffectStepA takes hostMutex_ inside it.
void CZentrelKeyboardDevice::ResetEffect(uint8_t effect) {
    const auto lock = LockFrame();
    ClearReactive();
    EffectStepA();
    PrepareKeyboardEffect(effect, effects_);
}

// The same seed gives the same random sequence for the random effects.
void CZentrelKeyboardDevice::SeedEffects(uint32_t seed) {
    const auto lock = LockFrame();
    effects_.random.seed(seed);
}

void CZentrelKeyboardDevice::SetAudioLight(const AudioLightInfo& audio) {
    const auto lock = LockFrame();
    audio_ = audio;
}

AudioLightInfo CZentrelKeyboardDevice::AudioLight() const {
    const auto lock = LockFrame();
    return audio_;
}

// All bands are cleared first, so a shorter delivery leaves the rest at zero; values past the band
// count are ignored.
void CZentrelKeyboardDevice::SetAudioLevels(const int32_t* values, size_t count) {
    std::lock_guard lock(hostMutex_);
    bands_.fill(0);
    for (size_t i = 0; i < count && i < bands_.size(); ++i)
        bands_[i] = values[i];
}

// Unlike the levels, the colour keeps any entries past count from earlier deliveries.
void CZentrelKeyboardDevice::SetAudioColour(const int32_t* values, size_t count) {
    {
        std::lock_guard lock(hostMutex_);
        for (size_t i = 0; i < count && i < colour30_.size(); ++i)
            colour30_[i] = values[i];
    }
    if (MirrorEffect() != 30)
        return;
    // The colour is drawn and published at once, not at the next pass: the
    // stream sends it without waiting for the lighting thread.
    {
        const auto lock = LockFrame();
        RunOwnEffect(30);
    }
    // The lighting passes run after the frame lock is released.
    RunLightingPasses(0, Time().NowMs());
}

void CZentrelKeyboardDevice::MarkBeat() {
    const auto lock = LockFrame();
    MarkWave(effects_, kMusicBeatLed, 1);
}

// The low byte of code is the scan code and bit 0x100 marks an extended key, so 0x11C matches a
// row with scan code 0x1C and the extended flag. The first matching row ends the search, whether
// or not any position carries its key.
void CZentrelKeyboardDevice::KeyEventByCode(uint16_t code, uint8_t state) {
    const std::span<const CaptureRow> capture = CaptureTable();
    const CodeTable& keys = KeyboardKeyTable();
    for (size_t r = 0; r < capture.size() && r < keys.size(); ++r) {
        if (capture[r].scanCode != (code & 0xFF) ||
            (capture[r].extended != 0) != ((code & 0x100) != 0))
            continue;
        const KeyCodeRow& row = keys.rows[r];
        const KeyTriple triple{row.category, row.param1, row.param2};
        for (size_t position = 0; position < kKeyboardPositionCount; ++position)
            if (KeyboardPositionHasKey(position) && KeyboardFactoryTriple(position) == triple) {
                KeyEventAt(position, state);
                return;
            }
        return;
    }
}

// Positions past the table are ignored. The effect is read before the frame lock, and the lighting
// thread is woken after the lock is released so it can draw the key at once.
void CZentrelKeyboardDevice::KeyEventAt(size_t position, uint8_t state) {
    if (position >= kKeyboardPositionCount)
        return;
    const uint8_t effect = MirrorEffect();
    {
        const auto lock = LockFrame();
        // The LED under the position as the keyboard reported it; the
        // factory layout (LED n under position n) before the layout is known.
        const uint8_t mapped = maps_.led[position];
        const uint8_t led = mapped != kKeyboardUnmapped ? mapped : static_cast<uint8_t>(position);
        KeyboardKeyEvent(effect, effects_, led, state);
    }
    WakeLightingThread();
}

// ---- the live stream ----

bool CZentrelKeyboardDevice::Streaming() const {
    const uint8_t effect = MirrorEffect();
    auto& link = const_cast<CZentrelKeyboardDevice*>(this)->CommandLink();
    return (effect == 29 || effect == 30) && LightControl() && link.Opened() && !link.ViaReceiver();
}

// 8 ms allows at most 125 frames a second while streaming.
uint64_t CZentrelKeyboardDevice::FrameIntervalMs() const {
    // The stream takes frames as fast as the link carries them (a frame is
    // several exchanges); the page alone needs no more than 20 a second.
    return Streaming() ? 8 : CZentrelUSBDevice::FrameIntervalMs();
}

// The LED list and byte count are replaced together under streamMutex_, so StreamImage never pairs
// a new list with an old length.
void CZentrelKeyboardDevice::RefreshStreamLeds() {
    std::vector<uint8_t> leds;
    for (size_t j = 0; j < kKeyboardPositionCount; ++j)
        if (maps_.led[j] != kKeyboardUnmapped)
            leds.push_back(maps_.led[j]);
    std::lock_guard lock(streamMutex_);
    streamLeds_ = std::move(leds);
    streamBytes_ = slotCount_ * 3;
}

LightImage CZentrelKeyboardDevice::StreamImage(const LedFrame& frame) const {
    std::lock_guard lock(streamMutex_);
    // With 40 slots the image is 120 bytes: LED 39 fills bytes 117 to 119, and LED 40 (byte 120)
    // is skipped. LEDs missing from the frame are skipped as well.
    LightImage image(std::min<size_t>(streamBytes_, kCustomImageSize), 0);
    for (uint8_t led : streamLeds_) {
        const size_t at = led * size_t{3};
        if (led >= frame.size() || at + 2 >= image.size())
            continue;
        const Rgb c = DeviceColour(frame[led]);
        image[at] = c.r;
        image[at + 1] = c.g;
        image[at + 2] = c.b;
    }
    return image;
}

void CZentrelKeyboardDevice::OnFramePublished(const std::shared_ptr<const LedFrame>& frame) {
    // Frames published while not streaming are not offered, so they never reach the link.
    if (frame && Streaming())
        stream_->Offer(StreamImage(*frame));
}

// An empty image counts as sent. A busy link reports no error but not done either, and a frame
// counts as sent only if no part of it was dropped.
StreamSendResult CZentrelKeyboardDevice::SendStreamImage(const LightImage& image) {
    DeviceLink& link = CommandLink();
    if (image.empty())
        return {kResultOk, true};
    // Another transaction holds the link: the frame waits for the next turn
    // instead of going out in pieces.
    if (link.Busy())
        return {kResultOk, false};
    size_t dropped = 0;
    const int r = StreamLight(link, image.data(), image.size(), &dropped);
    return {r, dropped == 0};
}

// ---- synchronisation ----

void CZentrelKeyboardDevice::OnCompanionReport(const uint8_t* report, size_t length, uint16_t,
                                               bool) {
    if (length < 3)
        return;
    // The code is little-endian in bytes 1 and 2: 0x02 and 0x04 give 0x0402.
    const auto code = static_cast<uint16_t>(report[1] | (report[2] << 8));
    DebugTrace("接收到自动添加设备的同步信息要求  TEST");
    // These codes only arm the sync timer (50 ms), and the settings are read again when it fires.
    // Code 0 counts only while the custom effect is active.
    if (code == kCodeAddDevice || code == kCodeReloadProfile ||
        (code == 0 && LightState().selectItem == kKeyboardCustomEffect)) {
        DebugTrace("接收到自动添加设备的同步信息要求");
        if (code == kCodeReloadProfile)
            reloadOnSync_ = true;
        Events()->ArmEntryTimer(kTimerSync, 50);
        return;
    }
    // Other codes up to kCodeReloadProfile, or any code while the link is closed, are ignored.
    if (code <= kCodeReloadProfile || !CommandLink().Opened())
        return;
    const uint8_t high = static_cast<uint8_t>(code >> 8);
    if (high != 0x10 && high != 0x11)
        return;
    // A profile chosen on the keyboard: the settings of that profile are read
    // again on the device's own thread when the entry's timer fires.
    activeProfile_ = static_cast<uint8_t>(code & 0x0F);
    if (high == 0x11)
        syncByte17_ = static_cast<uint8_t>((code >> 4) & 0x0F);
    Events()->ArmEntryTimer(kTimerSync, 50);
}
