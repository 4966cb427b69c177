#include "hook/scan_code_map.h"

#include <linux/input-event-codes.h>

namespace {

struct ExtraKey {
    uint16_t code;
    SetOneKey key;
};

// Keys whose evdev code is not their scan code: the E0-prefixed keys and the
// international keys above 0x58.
constexpr ExtraKey kExtraKeys[] = {
    {KEY_RIGHTCTRL, {0x1D, true}},
    {KEY_RIGHTALT, {0x38, true}},
    {KEY_KPENTER, {0x1C, true}},
    {KEY_KPSLASH, {0x35, true}},
    {KEY_SYSRQ, {0x37, true}},  // Print Screen
    {KEY_HOME, {0x47, true}},
    {KEY_UP, {0x48, true}},
    {KEY_PAGEUP, {0x49, true}},
    {KEY_LEFT, {0x4B, true}},
    {KEY_RIGHT, {0x4D, true}},
    {KEY_END, {0x4F, true}},
    {KEY_DOWN, {0x50, true}},
    {KEY_PAGEDOWN, {0x51, true}},
    {KEY_INSERT, {0x52, true}},
    {KEY_DELETE, {0x53, true}},
    {KEY_LEFTMETA, {0x5B, true}},
    {KEY_RIGHTMETA, {0x5C, true}},
    {KEY_COMPOSE, {0x5D, true}},  // the menu key
    {KEY_PAUSE, {0x45, false}},   // E1 1D 45: reported as 45 without E0
    {KEY_KATAKANAHIRAGANA, {0x70, false}},
    {KEY_HANJA, {0x71, false}},
    {KEY_HANGEUL, {0x72, false}},
    {KEY_RO, {0x73, false}},
    {KEY_HENKAN, {0x79, false}},
    {KEY_MUHENKAN, {0x7B, false}},
    {KEY_YEN, {0x7D, false}},
    {KEY_KPJPCOMMA, {0x7E, false}},
};

}  // namespace

std::optional<SetOneKey> SetOneFromEvdev(uint16_t code) {
    for (const ExtraKey& extra : kExtraKeys)
        if (extra.code == code)
            return extra.key;
    // Num Lock shares 45 with Pause; a keyboard hook sees it with the E0 flag.
    if (code == KEY_NUMLOCK)
        return SetOneKey{0x45, true};
    // Right Shift has no E0 prefix on the wire, but the key tables tell it
    // from Left Shift by the extended flag.
    if (code == KEY_RIGHTSHIFT)
        return SetOneKey{0x36, true};
    // 0x54 is Alt+Print (SysRq) and 0x55 no key; the rest up to F12 are the code.
    if (code >= 0x01 && code <= 0x58 && code != 0x54 && code != 0x55)
        return SetOneKey{static_cast<uint8_t>(code), false};
    return std::nullopt;
}

std::optional<SetOneKey> SetOneFromNativeScanCode(uint32_t nativeScanCode) {
    if (nativeScanCode < kNativeScanCodeOffset || nativeScanCode > 0xFFFF + kNativeScanCodeOffset)
        return std::nullopt;
    return SetOneFromEvdev(static_cast<uint16_t>(nativeScanCode - kNativeScanCodeOffset));
}

bool IsLockKey(uint16_t evdevCode) {
    return evdevCode == KEY_CAPSLOCK || evdevCode == KEY_NUMLOCK || evdevCode == KEY_SCROLLLOCK;
}
