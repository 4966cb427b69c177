// `r730ctl keyboard keys` and `keyboard assign`: the function of each key
// position, and one position given a new function as the key editor applies
// it (stored at the position, key list saved in the profile, macros and key
// table written).
#pragma once

#include <cstdio>

#include "cli/keyboard_request.h"
#include "devices/zentrel_keyboard_device.h"

// Each position with a key: position, label, current, factory code, slot, LED.
int ShowKeyboardKeys(CZentrelKeyboardDevice& keyboard, const KeyboardRequest& request,
                     std::FILE* out);
// Returns 0 done; 1 not saved, not taken by the keyboard, or the position has
// no slot on the keyboard; 2 a macro the library does not have (nothing changed).
int AssignKeyboardKey(CZentrelKeyboardDevice& keyboard, const KeyboardRequest& request,
                      std::FILE* out, std::FILE* err);
