// The user's choice to read every keyboard and mouse of /dev/input (not only
// the keys and clicks the program's windows receive): for macro recording and
// for the keyboard's reactive lighting. Kept in settings.ini
// ("SYSTEM_WIDE_CAPTURE"); off unless the user turned it on.
#pragma once

bool SystemCaptureChosen();
// False when the settings file could not be written.
bool StoreSystemCapture(bool on);
// Hands the choice to the program's key capture: the input devices are read
// while a macro records and, for the reactive lighting, all the time.
void ApplySystemCapture(bool on);
