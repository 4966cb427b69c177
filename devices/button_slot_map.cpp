#include "devices/button_slot_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include <json/json.h>

#include "devices/key_table_image.h"
#include "profiles/file_io.h"
#include "profiles/folder_lock.h"
#include "profiles/json_file_util.h"

namespace {

using Triple = std::array<uint8_t, 3>;

constexpr std::array<Triple, kMouseButtons> kButtonFunctions = {{
    {0x10, 0x01, 0x00},  // left
    {0x10, 0x02, 0x00},  // right
    {0x10, 0x04, 0x00},  // middle
    {0x10, 0x10, 0x00},  // forward
    {0x10, 0x08, 0x00},  // back
    {0x13, 0x01, 0x00},  // DPI up
    {0x13, 0x02, 0x00},  // DPI down
    {0x13, 0x03, 0x00},  // DPI cycle
    {0xA0, 0x1B, 0x00},  // game mode
    {0x16, 0x90, 0x01},  // DPI shift
    {0x14, 0x78, 0x02},  // fire: interval 120, 2 shots
}};

constexpr char kSlotsMember[] = "slots";
constexpr unsigned kMaxKeySlots = 170;  // a 512-byte key table holds 170 slots

Triple SlotBytes(std::span<const uint8_t> table, size_t slot) {
    return {table[slot * 3], table[slot * 3 + 1], table[slot * 3 + 2]};
}

// The first slot below `slots`, not taken, that holds `function`.
std::optional<size_t> FirstFreeSlotHolding(std::span<const uint8_t> table, size_t slots,
                                           const std::vector<bool>& taken, const Triple& function) {
    for (size_t slot = 0; slot < slots; ++slot)
        if (!taken[slot] && SlotBytes(table, slot) == function)
            return slot;
    return std::nullopt;
}

}  // namespace

std::array<uint8_t, 3> ButtonFactoryFunction(size_t button) {
    return kButtonFunctions.at(button);
}

ButtonSlots NoButtonSlots() {
    ButtonSlots none;
    none.fill(kNoSlot);
    return none;
}

ButtonSlots BuildButtonSlots(std::span<const uint8_t> table, size_t slots,
                             const ButtonSlots& learned, std::span<const KeyEntry> keys,
                             size_t macroCount) {
    slots = std::min(slots, table.size() / 3);

    // Learned slots in range that no other button claims as well.
    ButtonSlots trusted = NoButtonSlots();
    for (size_t b = 0; b < kMouseButtons; ++b) {
        if (learned[b] >= slots)
            continue;
        const auto claims = std::count(learned.begin(), learned.end(), learned[b]);
        if (claims == 1)
            trusted[b] = learned[b];
    }

    // What each button was last sent at its trusted slot (macros carry the
    // slot numbers of this very walk).
    std::array<std::optional<Triple>, kMouseButtons> given{};
    const KeyPositions positions{trusted, kNoSlot, slots};
    for (const PlacedKey& p : PlanKeyTable(keys, positions, macroCount).placed)
        if (p.key < kMouseButtons)
            given[p.key] = Triple{p.sent.category, p.sent.param1, p.sent.param2};

    bool everyFactoryShown = true;
    const std::vector<bool> none(slots, false);
    for (size_t b = 0; b < kMouseButtons; ++b)
        everyFactoryShown =
            everyFactoryShown && FirstFreeSlotHolding(table, slots, none, kButtonFunctions[b]);
    // A trusted slot holding another button's factory function that its own
    // button was not given: the learned map does not fit this table.
    bool misfit = false;
    for (size_t b = 0; b < kMouseButtons; ++b) {
        if (trusted[b] == kNoSlot)
            continue;
        const Triple held = SlotBytes(table, trusted[b]);
        const bool othersFactory = held != kButtonFunctions[b] &&
                                   std::find(kButtonFunctions.begin(), kButtonFunctions.end(),
                                             held) != kButtonFunctions.end();
        misfit = misfit || (othersFactory && held != given[b]);
    }
    if (everyFactoryShown && misfit) {
        // The table is a factory table again, laid out otherwise than learned.
        for (size_t b = 0; b < kMouseButtons; ++b)
            if (trusted[b] != kNoSlot && SlotBytes(table, trusted[b]) != kButtonFunctions[b])
                trusted[b] = kNoSlot;
    }

    ButtonSlots map = trusted;
    std::vector<bool> taken(slots, false);
    for (uint8_t slot : map)
        if (slot != kNoSlot)
            taken[slot] = true;
    for (size_t b = 0; b < kMouseButtons; ++b) {
        if (map[b] != kNoSlot)
            continue;
        if (const auto slot = FirstFreeSlotHolding(table, slots, taken, kButtonFunctions[b])) {
            map[b] = static_cast<uint8_t>(*slot);
            taken[*slot] = true;
        }
    }
    return map;
}

std::string ButtonSlotFileName(uint16_t vendorId, uint16_t productId, uint16_t sensorId) {
    char name[64];
    std::snprintf(name, sizeof name, "ButtonSlots_%04X_%04X_%04X.json", vendorId, productId,
                  sensorId);
    return name;
}

std::vector<int> LoadSlotList(const std::string& path, size_t count) {
    std::vector<int> slots(count, -1);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return slots;
    std::string text;
    if (ReadWholeFile(path, text) != 0)
        return slots;
    const Json::Value root = CJsonFileUtil::ParseJson(text);
    if (!root.isObject())
        return slots;
    const Json::Value& list = root[kSlotsMember];
    if (!list.isArray() || list.size() != count)
        return slots;
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& slot = list[i];
        if (slot.isUInt() && slot.asUInt() < kMaxKeySlots)
            slots[i] = static_cast<int>(slot.asUInt());
    }
    return slots;
}

int SaveSlotList(const std::string& path, std::span<const int> slots) {
    Json::Value list(Json::arrayValue);
    for (int slot : slots)
        list.append(slot < 0 ? Json::Value() : Json::Value(slot));
    Json::Value root(Json::objectValue);
    root[kSlotsMember] = list;
    // Every write in a device folder holds its lock: a run that opens the
    // folder then takes no temporary file of this write for a stale one.
    const size_t slash = path.rfind('/');
    const FolderLock lock(slash == std::string::npos ? "." : path.substr(0, slash));
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) != 0)
        return errno != 0 ? errno : EIO;
    return CJsonFileUtil::WriteJsonFile(path, root);
}

ButtonSlots LoadButtonSlots(const std::string& path) {
    ButtonSlots map = NoButtonSlots();
    const std::vector<int> list = LoadSlotList(path, kMouseButtons);
    for (size_t b = 0; b < kMouseButtons; ++b)
        if (list[b] >= 0)
            map[b] = static_cast<uint8_t>(list[b]);
    return map;
}

int SaveButtonSlots(const std::string& path, const ButtonSlots& slots) {
    std::vector<int> list;
    for (uint8_t slot : slots)
        list.push_back(slot == kNoSlot ? -1 : slot);
    return SaveSlotList(path, list);
}
