#pragma once

#include <cstdio>

// r730ctl audio styles [--json]
//   the four music styles of the user's "AudioFile.json" (made from the
//   shipped default when missing), '*' marking the selected one
// r730ctl audio style INDEX [name NAME] [colour R G B] [--json]
//   selects style INDEX (0-3) and sets its name (an empty NAME takes the
//   row's default name) and colour levels (0-9); saves, then shows the styles
// r730ctl audio monitor [--for SECONDS]
//   captures what the desktop plays (the default sink's monitor) and prints
//   the 25 band levels the keyboard would get, one line each time they are
//   handed on (every third frame of 10 ms), until SECONDS passed or a signal
// Returns the process exit code: 0 done, 1 failed (file, capture), 2 wrong use.
int RunAudioCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err);
