#pragma once

#include <cstdio>
#include <string>

#include <json/json.h>

#include "devices/device_commit.h"

class CZentrelKeyboardDevice;

// r730ctl keyboard show|rate|repeat|repeat-delay|winlock|wkey|6key|defaults|
//                  keys|assign [VALUES] [--json]
// Reads the keyboard as the application does when its link opens (layout,
// profile, settings), then shows its settings or keys or makes one edit,
// which is saved in the profile and, where the keyboard holds it, written to
// the keyboard. Returns the process exit code: 0 done, 1 no keyboard or a
// failed read, save or write, 2 wrong use (nothing is sent then).
int RunKeyboardCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err);

// Reads the keyboard as the application does when its link opens, without the
// preview lighting. Returns ReadKeyboard's result.
int ReadKeyboardWithSelectedProfile(CZentrelKeyboardDevice& keyboard);

// {"saved": …, "sent": …, "result": the keyboard's answer}.
Json::Value KeyboardCommitJson(const DeviceCommit& commit);
// 0 when the profile was saved and the keyboard took the change; else 1 after
// a message that says both what happened to the profile and what the keyboard
// answered.
int KeyboardCommitStatus(const std::string& command, const DeviceCommit& commit, std::FILE* err);
