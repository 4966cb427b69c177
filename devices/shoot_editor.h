// The shoot-data editor without any toolkit: the current gun and shot, the
// four pattern files of the mouse's data folder and their shipped defaults,
// and the firing block built from them. The desktop editor and r730ctl both
// work through it; it reads and writes files only (the block is sent by the
// mouse, SendShootData).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/shoot_pattern.h"

class ShootEditor {
  public:
    // dataFolder: the mouse's data folder; defaultFolder: the shipped
    // "DefaultData" folder. Both end in "/".
    ShootEditor(std::string dataFolder, std::string defaultFolder);

    std::string PatternPath(int gun) const;
    std::string DefaultPath(int gun) const;

    // Copies the shipped default over every pattern file that cannot be read
    // as a JSON document. Returns the number of guns left without a pattern
    // (no default to copy, or the copy failed).
    int RestoreUnreadablePatterns();

    int Gun() const { return gun_; }
    int CurrentShot() const { return shot_; }
    // Both clamped to their ranges (0-3, 0-29).
    void SelectGun(int gun);
    void SelectShot(int shot);
    void PreviousShot() { SelectShot(shot_ - 1); }
    void NextShot() { SelectShot(shot_ + 1); }

    // The "Events" of a gun's pattern file (an empty array when it has none).
    Json::Value Events(int gun) const;
    // The current shot of the current gun, as its file holds it.
    Shot ReadShot() const;
    // Writes the current shot into the current gun's file. 0 when written (or
    // the file held it already); EINVAL for a value out of range (nothing
    // written); else the errno value of the write.
    int WriteShot(const Shot& shot);

    // Copies the shipped default of the current gun over its file. 0, ENOENT
    // when there is no default (the file is left as it is), or an errno value.
    int ResetGun();
    // Copies `path` byte for byte over the current gun's file when it holds a
    // pattern (CheckPatternDocument). 0 when imported; EINVAL with the reason
    // when the file is no pattern (the gun's file is left as it is); else the
    // errno value of the read or write, with the reason.
    int Import(const std::string& path, std::string& reason);
    // Copies the current gun's file to `path`. 0 or an errno value.
    int Export(const std::string& path) const;

  private:
    std::string dataFolder_;
    std::string defaultFolder_;
    int gun_ = 0;
    int shot_ = 0;
};

// The firing block of the four pattern files of `folder`, in gun order (a
// missing or unreadable file gives a gun without events). Empty when it would
// be longer than its 16-bit length field says.
std::vector<uint8_t> EncodeShootBlock(const std::string& folder);
