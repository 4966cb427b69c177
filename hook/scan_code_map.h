// Linux key codes as the key logic knows keys: the set-1 scan code of the PC
// keyboard and its extended (E0) flag, as a keyboard hook reports them. The
// table follows the kernel's atkbd translation; the window system's key codes
// are the evdev codes + 8 (X11 and Wayland alike).
#pragma once

#include <cstdint>
#include <optional>

struct SetOneKey {
    uint8_t scanCode = 0;
    bool extended = false;
    // The flags word of a captured key: bit 0 the extended flag.
    uint32_t Flags() const { return extended ? 1u : 0u; }
    bool operator==(const SetOneKey&) const = default;
};

// The set-1 key of an evdev key code (linux/input-event-codes.h); nothing for
// codes a PC keyboard does not send (mouse buttons, media keys, ...).
std::optional<SetOneKey> SetOneFromEvdev(uint16_t code);
// The same for a window system key code (evdev code + 8).
std::optional<SetOneKey> SetOneFromNativeScanCode(uint32_t nativeScanCode);
// Caps Lock, Num Lock and Scroll Lock: they stay with the system while keys
// are captured.
bool IsLockKey(uint16_t evdevCode);

inline constexpr uint32_t kNativeScanCodeOffset = 8;
