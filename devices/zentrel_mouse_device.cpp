/*
 * Drives the mouse over its command link and keeps its profile document as the store for keys, DPI
 * stages, system options and lighting. ReadMouse runs a transfer of three steps (info block,
 * take-over, key table), then loads the profile, builds the button map and reads the active
 * settings block. settingsReadFailed_ is the shared gate between reads and writes: each edit goes
 * into stages_ or system_, then into the profile, is saved, and the whole block is written only
 * while the mouse's own settings are known. Lighting steps draw into leds_ under the frame lock,
 * and companion reports either arm the sync timer or trigger the reactive effect.
 */
#include "devices/zentrel_mouse_device.h"

#include <algorithm>
#include <cerrno>

#include "devices/device_types.h"
#include "devices/key_codes.h"
#include "devices/light_tables.h"
#include "devices/macro_block.h"
#include "devices/macro_count.h"
#include "devices/mouse_light_effects.h"
#include "devices/shoot_editor.h"
#include "devices/transfer_bracket.h"
#include "link/debug_trace.h"
#include "link/device_commands.h"
#include "link/result_codes.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"

namespace {

// Key-assignment categories whose param1 is a macro index; DropMissingMacros resets keys in either
// category whose index is not below the library's macro count.
constexpr uint8_t kCategoryMacro = 0x70;
constexpr uint8_t kCategoryMacroHeld = 0x71;

}  // namespace

// The one effect state shared by effect steps A to C and by the reactive trigger in
// OnCompanionReport, held behind effects_.
struct CZentrelMouseDevice::MouseEffects {
    MouseEffectState state;
};

// The reactive wave starts with its first entry set to 1, the same reset LoadLightSettings does
// when the effect changes. Every button slot is kNoSlot until BuildButtonMap runs after a
// key-table read.
CZentrelMouseDevice::CZentrelMouseDevice(Clock& clock)
    : CZentrelUSBDevice(clock), effects_(std::make_unique<MouseEffects>()) {
    deviceType_ = kTypeMouse;
    profile_.SetDefaultPath(::DefaultDataFolder() + "mouse.Json");
    ClearReactive();
    Reactive().wave[0] = 1;
    buttonMap_.fill(kNoSlot);
}

CZentrelMouseDevice::~CZentrelMouseDevice() {
    StopThreads();
}

// Over the cable an open link is enough; through the receiver the wireless query must also answer.
bool CZentrelMouseDevice::Reachable() {
    DeviceLink& link = CommandLink();
    return link.Opened() && (!link.ViaReceiver() || QueryWireless(link));
}

// A stage past the list gives 0. Otherwise the stage's x field becomes a level for the current
// sensor, and that level becomes a DPI.
int CZentrelMouseDevice::StageDpi(size_t stage) {
    if (stage >= stages_.size())
        return 0;
    const DpiParams p = Dpi();
    return DpiFromLevel(p, LevelOfStageField(p.sensor, stages_[stage].x));
}

// Both files live in the profile folder; this must run before LoadProfile or LoadLibrary reads the
// paths.
void CZentrelMouseDevice::SetProfilePaths() {
    const std::string folder = ProfileFolder();
    profile_.SetProfilePath(folder + profileFileName_ + ".Json");
    profile_.SetLibraryPath(folder + LibraryName() + ".config");
}

void CZentrelMouseDevice::SetLibraryRow(int row) {
    CZentrelUSBDevice::SetLibraryRow(row);
    profile_.SetDeviceIndex(0);
    // A custom effect is read from the row its name was listed from.
    profile_.SetLibraryRow(row);
}

// The base keeps the light state, and the profile's copy is updated from it so the next Save
// writes the new lighting.
void CZentrelMouseDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CZentrelUSBDevice::SetLightState(a, b, c, d);
    profile_.SetLightInfo(LightState());
}

// Order matters: the paths first, then the profile, then keys, lighting (which also loads the
// library and custom steps), stages and system are copied out of it. The result is always 1.
int CZentrelMouseDevice::LoadSelectedProfile() {
    AssertDeviceThread("LoadSelectedProfile");
    SetProfilePaths();
    profile_.LoadProfile(profile_.GetProfilePath());
    keys_ = profile_.GetKeyList();
    LoadLightSettings();
    stages_ = profile_.GetDPIStages();
    system_ = profile_.GetMouseSystem();
    return 1;
}

// The reactive state is cleared only when the selected effect differs from the last one, so
// reloading with the same effect keeps its state. The overlays are redrawn under the frame lock,
// with the overlay lock taken inside it at rank Overlay. The custom steps come from the library
// file whose path SetProfilePaths set.
int CZentrelMouseDevice::LoadLightSettings() {
    const LightInfo light = profile_.GetLightInfo();
    const uint8_t before = mirrorEffect_;
    SetLightInfo(light);
    mirrorEffect_ = light.selectItem;
    mirrorSpeed_ = light.speed;
    if (light.selectItem != before) {
        const auto lock = LockFrame();
        ClearReactive();
        Reactive().wave[0] = 1;
    }
    {
        const auto leds = LockFrame();
        RankedLock lock(overlayLock_, LockRank::Overlay);
        overlays_ = profile_.GetLightList();
        DrawOverlays(overlayState_, overlays_, leds_, true, Time().NowMs());
    }
    profile_.LoadLibrary(profile_.GetLibraryPath());
    SetCustomSteps(profile_.LoadCustomEffect());
    return 1;
}

// The file name is built from vendor id, product id and sensor, so each of these combinations
// keeps its own learned button map.
std::string CZentrelMouseDevice::ButtonMapPath() {
    return ProfileFolder() +
           ButtonSlotFileName(Identity().vendorId, Identity().productId, Dpi().sensor);
}

// The slot count is the smaller of the info block's key-slot byte and the table's 3-byte entries:
// a slot byte of 12 with a 30-byte table gives 10 slots. The map is saved only when it differs
// from the stored file, and a failed save is traced, not returned.
void CZentrelMouseDevice::BuildButtonMap(const std::vector<uint8_t>& table,
                                         const ButtonSlots& learned) {
    const size_t slots = std::min<size_t>(InfoBlock()[kInfoKeySlotsByte], table.size() / 3);
    buttonMap_ = BuildButtonSlots(table, slots, learned, keys_, static_cast<size_t>(MacroCount()));
    const std::string path = ButtonMapPath();
    if (LoadButtonSlots(path) != buttonMap_ && SaveButtonSlots(path, buttonMap_) != 0)
        DebugTrace("the button map could not be kept: " + path);
}

// On a failed transfer nothing else happens and its result is returned. After a successful
// transfer the profile and button map are loaded whatever the settings read gives, and the
// lighting thread is restarted on both settings outcomes.
int CZentrelMouseDevice::ReadMouse() {
    AssertDeviceThread("ReadMouse");
    DeviceLink& link = CommandLink();
    auto& info = InfoBlock();
    std::vector<uint8_t> table(kKeyTableBlockSize, 0);
    // Take-over: a block with the 0x55AA mark and no host flag is claimed once.
    auto takeOver = [&] {
        const bool marked = info[0] == 0xAA && info[1] == 0x55;
        // Marked and unclaimed: the host flag is set and the block is written back. Already
        // claimed (flag 1): the read goes on. Any other flag value posts device state 0 and stops
        // the transfer with no reply.
        if (info[kInfoHostFlagByte] == 0 && marked) {
            info[kInfoHostFlagByte] = 1;
            WriteInfoBlock(link, info.data());
        } else if (info[kInfoHostFlagByte] != 1) {
            Events()->PostMessage(kMessageDeviceState, 0, 0);
            return kResultNoReply;
        }
        Events()->PostMessage(kMessageDeviceState, 1, 0);
        // The firmware version is the cable's (through the receiver it would
        // be the receiver's own).
        if (!link.ViaReceiver())
            Events()->PostMessage(kMessageFirmwareCheck, 0, link.WiredInterface().VersionNumber());
        // Three bytes per key slot: a slot byte of 16 sets a 48-byte table length. A refused
        // length ends the transfer before the key table is read.
        return link.SetTableLength(info[kInfoKeySlotsByte] * 3u) ? kResultOk : kResultNoReply;
    };
    auto readKeyTable = [&] {
        const int r = ReadKeyTable(link, table.data());
        // keyTable_ changes only on a successful read, so a failed read leaves the previous table,
        // or an empty one.
        if (r == kResultOk)
            keyTable_ = table;
        return r;
    };
    settingsReadFailed_ = false;
    // The steps run in list order: info block, take-over, key table. The take-over reads the block
    // the first step filled.
    const int read =
        RunTransfer(link, [this] { return Reachable(); },
                    {[&] { return ReadInfoBlock(link, info.data()); }, takeOver, readKeyTable});
    if (read != kResultOk)
        return read;

    LoadSelectedProfile();
    // After the profile: it tells what the learned slots were given.
    BuildButtonMap(table, LoadButtonSlots(ButtonMapPath()));
    // A refused or lost settings read leaves the mouse's settings unknown:
    // the profile's values are not shown as the mouse's, and the read is
    // reported as failed, so that no caller writes them over the mouse's own.
    const int settings = ReadMouseSettings();
    // The page is not refreshed with unknown settings, but the lighting thread is still restarted.
    if (settings != kResultOk) {
        DebugTrace("the mouse's settings could not be read (" + std::to_string(settings) + ")");
        StopLightingThread();
        StartLightingThread();
        return settings;
    }
    ApplyToPage();
    StopLightingThread();
    StartLightingThread();
    return kResultOk;
}

// Two reads: one byte at offset 0 gives the active profile, then its block at active ×
// kMouseBlockStride (active 2 reads at twice the stride). The flag stays set unless both reads
// succeed.
int CZentrelMouseDevice::ReadMouseSettings() {
    AssertDeviceThread("ReadMouseSettings");
    DeviceLink& link = CommandLink();
    // Until a read succeeds (or a whole block is written) the mouse's settings
    // are unknown: edits are then not written over them.
    settingsReadFailed_ = true;
    if (!Reachable())
        return kResultNoReply;
    uint8_t active = 0;
    if (const int r = ReadSettings(link, &active, 1, 0); r != kResultOk)
        return r;
    MouseBlock block{};
    if (const int r = ReadSettings(link, block.data(), block.size(),
                                   static_cast<uint16_t>(active * kMouseBlockStride));
        r != kResultOk)
        return r;
    settingsReadFailed_ = false;
    activeProfile_ = active;
    // MapDeviceMode turns the mouse's effect code in byte 1 into a library index, or a negative
    // value when none matches. Only a found index replaces byte 1 in the kept copy and becomes the
    // selected item.
    const int index = MapDeviceMode(Library(), block[1]);
    if (index >= 0)
        block[1] = static_cast<uint8_t>(index);
    block[9] = 0;
    blockCopy_ = block;

    const MouseBlockValues v = ReadMouseBlock(block);
    // Starting from the current light state keeps any field the block does not carry.
    LightInfo light = LightState();
    light.selectItem = v.effect;
    if (index >= 0)
        light.selectItem = static_cast<uint8_t>(index);
    light.light = v.light;
    light.speed = v.speed;
    light.multiColor = v.multiColor;
    light.red = v.red;
    light.green = v.green;
    light.blue = v.blue;
    SetLightInfo(light);
    mirrorEffect_ = light.selectItem;
    mirrorSpeed_ = light.speed;

    // Only the eight fields the block carries come from the mouse; silentAltitude and the pointer
    // values stay as the profile had them.
    MouseSystem s = profile_.GetMouseSystem();
    s.reportRate = v.system.reportRate;
    s.linearCalibration = v.system.linearCalibration;
    s.ripple = v.system.ripple;
    s.keyDebounceTime = v.system.keyDebounceTime;
    s.bleSleep1 = v.system.bleSleep1;
    s.bleSleep2 = v.system.bleSleep2;
    s.deviceSleep1 = v.system.deviceSleep1;
    s.deviceSleep2 = v.system.deviceSleep2;
    system_ = s;
    profile_.SetMouseSystem(s);
    profile_.SetActiveStage(v.activeStage);
    profile_.SetLightInfo(light);
    // After every successful read the profile file holds the mouse's values.
    profile_.Save();
    return kResultOk;
}

// The block is built from the profile, not from system_ or stages_, so callers must store an edit
// in the profile before this runs, as CommitStages and CommitSystem do. It is written at profile ×
// kMouseBlockStride.
int CZentrelMouseDevice::WriteProfileBlock(int profile, int firstByte) {
    AssertDeviceThread("WriteProfileBlock");
    const MouseBlock block = BuildMouseBlock(static_cast<uint8_t>(firstByte),
                                             profile_.GetLightInfo(), profile_.GetMouseSystem(),
                                             profile_.GetActiveStage(), profile_.GetDPIStages());
    DeviceLink& link = CommandLink();
    // A refused or lost write is reported, not taken for success.
    const int r =
        RunTransfer(link, [this] { return Reachable(); }, {[&] {
                        return WriteSettings(link, block.data(), block.size(),
                                             static_cast<uint16_t>(profile * kMouseBlockStride));
                    }});
    if (r == kResultOk)
        settingsReadFailed_ = false;  // the mouse holds the whole block written
    return r;
}

// The read's result is not checked: the page is refreshed either way.
void CZentrelMouseDevice::ReadActiveProfile() {
    AssertDeviceThread("ReadActiveProfile");
    ReadMouseSettings();
    ApplyToPage();
}

// The record is zeroed first, so a failed or skipped read leaves zeros. Only two bytes are read,
// and byte 3 is set from the link path even when that read failed.
int CZentrelMouseDevice::ReadMouseStatus(std::array<uint8_t, 6>& record) {
    AssertDeviceThread("ReadMouseStatus");
    record.fill(0);
    DeviceLink& link = CommandLink();
    if (!link.Opened() || SkipStatus() || !QueryWireless(link))
        return kResultNoReply;
    const int r = ReadStatus(link, record.data(), 2, 0);
    record[3] = link.ViaReceiver() ? 1 : 0;
    return r;
}

void CZentrelMouseDevice::ReadStatusBlock() {
    std::array<uint8_t, 6> record{};
    if (ReadMouseStatus(record) == kResultOk)
        View()->ShowStatus(record.data(), record.size());
}

// Unpauses the link and writes the info block with the host flag set, claiming the mouse again.
// The entry timer is armed only after that write succeeds.
int CZentrelMouseDevice::Reconnect() {
    AssertDeviceThread("Reconnect");
    DeviceLink& link = CommandLink();
    link.SetPaused(false);
    InfoBlock()[kInfoHostFlagByte] = 1;
    const int r = WriteInfoBlock(link, InfoBlock().data());
    if (r != kResultOk)
        return r;
    Events()->ArmEntryTimer(1001, 500);
    return kResultOk;
}

// Counted from the library files in the profile folder, so the count follows macros added or
// deleted there.
int CZentrelMouseDevice::MacroCount() {
    return LibraryMacroCount(ProfileFolder());
}

// The same slot bound as BuildButtonMap, the smaller of the slot byte and table size ÷ 3; an empty
// keyTable_ gives 0 slots.
KeyPositions CZentrelMouseDevice::ButtonPositions() {
    return {buttonMap_, kNoSlot,
            std::min<size_t>(InfoBlock()[kInfoKeySlotsByte], keyTable_.size() / 3)};
}

std::vector<int> CZentrelMouseDevice::ListUsedMacros() {
    return MacroSlotOrder(keys_, ButtonPositions(), static_cast<size_t>(MacroCount()));
}

// The image is built over the last table read, so slots the map does not cover keep the mouse's
// bytes. The link's table length is set to the image size before the write. After a successful
// write the image replaces keyTable_'s bytes and the map is rebuilt with the current map as the
// learned one.
int CZentrelMouseDevice::SendKeyTable(const std::vector<KeyEntry>& keys) {
    AssertDeviceThread("SendKeyTable");
    DeviceLink& link = CommandLink();
    // Without a table read from the mouse the unmapped slots are unknown.
    if (keyTable_.empty() || !Reachable())
        return kResultNoReply;
    const std::vector<uint8_t> image =
        BuildKeyTableImage(keys, ButtonPositions(), static_cast<size_t>(MacroCount()), keyTable_);
    if (image.empty() || !link.SetTableLength(static_cast<unsigned>(image.size())))
        return kResultNoReply;
    return RunTransfer(link, [this] { return Reachable(); }, {[&] {
                           const int written = WriteKeyTable(link, image.data(), 0);
                           if (written == kResultOk) {
                               std::copy(image.begin(), image.end(), keyTable_.begin());
                               // The table may show every factory function again (defaults
                               // written).
                               BuildButtonMap(keyTable_, buttonMap_);
                           }
                           return written;
                       }});
}

// A key whose macro index is at or past the count gets its default back: with 3 macros, a key on
// macro 3 is reset while keys on macros 0 to 2 stay. Only when something changed are the keys
// saved, sent and the page told.
void CZentrelMouseDevice::DropMissingMacros() {
    const int macros = MacroCount();
    bool changed = false;
    for (KeyEntry& key : keys_) {
        const uint8_t category = key.current.category;
        if ((category == kCategoryMacro || category == kCategoryMacroHeld) &&
            key.current.param1 >= macros) {
            key.current = key.defaultAssignment;
            key.current.keyIndex = key.defaultAssignment.keyIndex;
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

int CZentrelMouseDevice::SendMacros() {
    AssertDeviceThread("SendMacros");
    DeviceLink& link = CommandLink();
    if (!Reachable())
        return 0;
    // The capacity byte must be the mouse's current one.
    std::array<uint8_t, kInfoBlockBytes> fresh{};
    // When this read fails, the capacity from the last kept info block is used.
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

// An empty encoded block gives kResultWriteFailed without touching the link.
int CZentrelMouseDevice::SendShootData() {
    AssertDeviceThread("SendShootData");
    const std::vector<uint8_t> block = EncodeShootBlock(ProfileFolder());
    if (block.empty())
        return kResultWriteFailed;
    DeviceLink& link = CommandLink();
    return RunTransfer(link, [this] { return Reachable(); },
                       {[&] { return WriteShootData(link, block.data(), block.size()); }});
}

// Macros go first. A positive result (the encoder's refusal) returns before the key table is sent,
// and keyTableSent stays unset. Otherwise r is −1 if either send was negative and 0 if not.
KeyDataResult CZentrelMouseDevice::SendKeyData() {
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

// DeleteMacroWithKeyFixUp gets the folder, the profile paths and the current keys, plus
// storeCurrent, which replaces keys_ and saves them. Key data is sent, `sent` is filled and the
// page is refreshed only when the macro was deleted and the current profile's keys changed.
MacroDeleteOutcome CZentrelMouseDevice::DeleteMacro(int index,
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
    request.storeCurrent = [this](const std::vector<KeyEntry>& keys) {
        keys_ = keys;
        profile_.SetKeyList(keys_);
        return profile_.Save();
    };
    const MacroDeleteOutcome out = DeleteMacroWithKeyFixUp(request);
    if (out.result == MacroDeleteResult::kDeleted && out.currentChanged) {
        const KeyDataResult r = SendKeyData();
        if (sent)
            *sent = r;
        View()->SettingsChanged();
    }
    return out;
}

// keyIndex is forced to the position, so a stored assignment always names its own slot. A position
// past the list gives EINVAL; otherwise the result is the save's. Nothing is sent.
int CZentrelMouseDevice::StoreKeyAssignment(size_t key, const KeyAssignment& current) {
    AssertDeviceThread("StoreKeyAssignment");
    if (key >= keys_.size())
        return EINVAL;
    keys_[key].current = current;
    keys_[key].current.keyIndex = static_cast<uint16_t>(key);
    profile_.SetKeyList(keys_);
    return profile_.Save();
}

// The same steps as LoadSelectedProfile, but from the default file. The result is saved and shown,
// and nothing is written to the mouse.
int CZentrelMouseDevice::RestoreMouseDefaults() {
    AssertDeviceThread("RestoreMouseDefaults");
    profile_.LoadProfile(profile_.GetDefaultPath());
    keys_ = profile_.GetKeyList();
    LoadLightSettings();
    stages_ = profile_.GetDPIStages();
    system_ = profile_.GetMouseSystem();
    const int saved = profile_.Save();
    ApplyToPage();
    return saved;
}

void CZentrelMouseDevice::ApplyToPage() {
    ShowFunctionPage(GetPageType());
    View()->SettingsChanged();
}

// ---- edits ----

MouseCommit CZentrelMouseDevice::CommitStages() {
    // The stages go into the profile before the write because WriteProfileBlock builds its block
    // from the profile. saved holds the save result and sent the write result, or no reply while
    // the mouse's settings are unknown.
    AssertDeviceThread("CommitStages");
    profile_.SetDPIStages(stages_);
    MouseCommit c;
    c.saved = profile_.Save();
    c.sent = WriteEditedBlock();
    return c;
}

// The same order as CommitStages, for system_.
MouseCommit CZentrelMouseDevice::CommitSystem() {
    AssertDeviceThread("CommitSystem");
    profile_.SetMouseSystem(system_);
    MouseCommit c;
    c.saved = profile_.Save();
    c.sent = WriteEditedBlock();
    return c;
}

// An edit changes one setting, but the block carries them all: while the
// mouse's own settings are unknown (their read failed), the block would put
// the profile's values over them, so nothing is written (no reply).
int CZentrelMouseDevice::WriteEditedBlock() {
    if (settingsReadFailed_) {
        DebugTrace("the mouse's settings are unknown: the edit is kept in the profile only");
        return kResultNoReply;
    }
    return WriteProfileBlock(0, 0);
}

// A stage past the end first grows the list to stage + 1 entries: stage 5 on a 3-stage list makes
// 6.
MouseCommit CZentrelMouseDevice::SetStageEnabled(size_t stage, bool on) {
    if (stage >= stages_.size())
        stages_.resize(stage + 1);
    stages_[stage].enabled = on ? 1 : 0;
    return CommitStages();
}

// Stores only; the caller commits. For a sensor that does not take level edits x is unchanged, yet
// the caller still saves and writes the block.
void CZentrelMouseDevice::StoreLevel(size_t stage, int level) {
    if (stage >= stages_.size())
        stages_.resize(stage + 1);
    const uint16_t sensor = Dpi().sensor;
    // Other sensors show their levels but edits leave them as they are.
    if (SensorTakesLevelEdits(sensor))
        stages_[stage].x = StageFieldFor(sensor, level);
}

// Each x is turned into a level and back through StageFieldFor, so for sensors that take edits
// every stage is stored in that form.
MouseCommit CZentrelMouseDevice::SelectActiveStage(size_t stage) {
    profile_.SetActiveStage(static_cast<int>(stage));
    // Every stage's level is taken again from what its slider shows.
    for (size_t i = 0; i < stages_.size(); ++i)
        StoreLevel(i, LevelOfStageField(Dpi().sensor, stages_[i].x));
    return CommitStages();
}

MouseCommit CZentrelMouseDevice::SetStageLevel(size_t stage, int level) {
    StoreLevel(stage, level);
    return CommitStages();
}

// A typed DPI outside kDpiTextMin to kDpiTextMax is clamped to the nearer end before it becomes a
// level.
MouseCommit CZentrelMouseDevice::SetStageDpi(size_t stage, int dpi) {
    return SetStageLevel(stage, LevelFromDpi(Dpi(), std::clamp(dpi, kDpiTextMin, kDpiTextMax)));
}

MouseCommit CZentrelMouseDevice::SetStageColour(size_t stage, Rgb colour) {
    if (stage >= stages_.size())
        stages_.resize(stage + 1);
    stages_[stage].red = colour.r;
    stages_[stage].green = colour.g;
    stages_[stage].blue = colour.b;
    return CommitStages();
}

// Each system setter stores its value as given, with no range check here, then commits: profile,
// save, block write.
MouseCommit CZentrelMouseDevice::SetReportRate(int index) {
    system_.reportRate = static_cast<uint16_t>(index);
    return CommitSystem();
}

MouseCommit CZentrelMouseDevice::SetLiftOff(int option) {
    system_.silentAltitude = static_cast<uint16_t>(option);
    return CommitSystem();
}

MouseCommit CZentrelMouseDevice::SetLinearCalibration(int option) {
    system_.linearCalibration = static_cast<uint16_t>(option);
    return CommitSystem();
}

MouseCommit CZentrelMouseDevice::SetRipple(int option) {
    system_.ripple = static_cast<uint16_t>(option);
    return CommitSystem();
}

MouseCommit CZentrelMouseDevice::SetDebounce(int index) {
    system_.keyDebounceTime = static_cast<uint16_t>(index);
    return CommitSystem();
}

MouseCommit CZentrelMouseDevice::SetSleep(MouseSleep which, int value) {
    const auto v = static_cast<uint16_t>(value);
    switch (which) {
        case MouseSleep::Ble1:
            system_.bleSleep1 = v;
            break;
        case MouseSleep::Ble2:
            system_.bleSleep2 = v;
            break;
        case MouseSleep::Device1:
            system_.deviceSleep1 = v;
            break;
        case MouseSleep::Device2:
            system_.deviceSleep2 = v;
            break;
    }
    return CommitSystem();
}

// Kept in the profile only; the mouse receives nothing, and the result is the save's.
int CZentrelMouseDevice::SetPointerValues(uint16_t doubleClick, uint16_t speed, bool precision,
                                          bool scrollPage, uint16_t wheelLines) {
    AssertDeviceThread("SetPointerValues");
    system_.doubleClickTime = doubleClick;
    system_.mouseSpeed = speed;
    system_.pointerPrecision = precision ? 1 : 0;
    system_.scrollPage = scrollPage ? 1 : 0;
    system_.wheelScrollLines = wheelLines;
    profile_.SetMouseSystem(system_);
    return profile_.Save();
}

// ---- lighting ----

uint8_t CZentrelMouseDevice::MirrorEffect() const {
    return mirrorEffect_;
}
uint8_t CZentrelMouseDevice::MirrorSpeed() const {
    return mirrorSpeed_;
}

// Steps A to C draw into leds_ with the shared effect state; EffectTable sends the Wave,
// ZoneRipple and ReactiveFade kinds to them.
void CZentrelMouseDevice::EffectStepA() {
    MouseWaveStep(effects_->state, LightState(), leds_);
}
void CZentrelMouseDevice::EffectStepB() {
    MouseZoneRippleStep(effects_->state, Reactive(), LightState(), leds_);
}
void CZentrelMouseDevice::EffectStepC() {
    MouseReactiveFadeStep(effects_->state, LightState(), leds_);
}

// Custom, and any kind the switch does not list, falls through to the custom step.
CZentrelUSBDevice::LightStep CZentrelMouseDevice::EffectTable(uint8_t effect) const {
    switch (KindOf(effect)) {
        case MouseEffectKind::Static:
            return LightStep::Static;
        case MouseEffectKind::Breathing:
            return LightStep::Breathing;
        case MouseEffectKind::Wave:
            return LightStep::StepA;
        case MouseEffectKind::Spectrum:
            return LightStep::Spectrum;
        case MouseEffectKind::ZoneRipple:
            return LightStep::StepB;
        case MouseEffectKind::BreathingFourColour:
            return LightStep::BreathingFourColour;
        case MouseEffectKind::Flash:
            return LightStep::Flash;
        case MouseEffectKind::ReactiveFade:
            return LightStep::StepC;
        case MouseEffectKind::FlashFourColour:
            return LightStep::FlashFourColour;
        case MouseEffectKind::Off:
            return LightStep::Off;
        case MouseEffectKind::Custom:
            break;
    }
    return LightStep::Custom;
}

// Reports shorter than 3 bytes are ignored. The code is bytes 1 and 2, low byte first: bytes 0x34
// 0x12 give 0x1234. The reactive effect is triggered only over the cable with effect 7 selected.
// Other codes above the add-device code whose high byte is 0x10 or 0x11 arm the sync timer.
void CZentrelMouseDevice::OnCompanionReport(const uint8_t* report, size_t length, uint16_t,
                                            bool receiver) {
    if (length < 3)
        return;
    const auto code = static_cast<uint16_t>(report[1] | (report[2] << 8));
    if (code == kCodeAddDevice) {
        DebugTrace("接收到自动添加设备的同步信息要求");
        Events()->ArmEntryTimer(kTimerSync, 50);
        return;
    }
    if (code == kCodeReactive) {
        if (!receiver && LightState().selectItem == 7) {
            const auto lock = LockFrame();
            TriggerReactive(effects_->state, leds_.size());
        }
        return;
    }
    // A profile chosen on the mouse: the UI thread reads the settings again when
    // the entry's timer fires.
    const uint8_t high = static_cast<uint8_t>(code >> 8);
    if (code > kCodeAddDevice && CommandLink().Opened() && (high == 0x10 || high == 0x11))
        Events()->ArmEntryTimer(kTimerSync, 50);
}
