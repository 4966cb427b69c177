// What `r730ctl keyboard` was asked to do: the subcommand and its values, read
// and range-checked before any device is touched.
#pragma once

#include <string>

#include "cli/button_function.h"
#include "devices/zentrel_keyboard_device.h"

enum class KeyboardAction {
    Show,
    Rate,
    Repeat,
    RepeatDelay,
    Flag,
    Defaults,
    Keys,
    Assign,
};

// A function only the keyboard's own keys have: off, Fn, smart key, game mode
// (category 0xA0) and the memory keys M1-M5 (0xD0).
struct KeyboardOnlyFunction {
    bool used = false;
    KeyAssignment assignment;
};

struct KeyboardRequest {
    KeyboardAction action = KeyboardAction::Show;
    std::string name;  // the subcommand as typed
    int value = 0;     // rate, repeat, repeat-delay
    KeyboardFlag flag = KeyboardFlag::WinLock;
    bool on = false;
    int position = 0;         // assign
    ButtonFunction function;  // assign
    KeyboardOnlyFunction own;
    bool json = false;
};

inline constexpr int kKeyboardRepeatMax = 31;  // the page's slider: slow (0) to fast (31)

// Reads argv[first..argc). 0 on success, else 2 with a message in error that
// names the accepted values.
int ParseKeyboardRequest(int argc, char** argv, int first, KeyboardRequest& request,
                         std::string& error);
