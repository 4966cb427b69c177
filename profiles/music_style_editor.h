// The music window's model: one audio style set being edited. A tab picks the
// style whose red, green and blue levels (0-9) the sliders show and change; a
// name field left empty takes the default name of its row. The window and
// r730ctl both edit a set through it; nothing is stored until the owner takes
// the set.
#pragma once

#include <array>
#include <string>

#include "profiles/audio_settings.h"

inline constexpr int kAudioStyleCount = 4;
inline constexpr int kAudioColourMax = 9;

enum class AudioChannel { Red = 0, Green = 1, Blue = 2 };

class MusicStyleEditor {
  public:
    // `defaultNames`: what an emptied name field of row 1-4 is filled with.
    MusicStyleEditor(const AudioStyleSet& set, std::array<std::string, 4> defaultNames);

    // The shipped default names (rows 1-4), used where no language gives others.
    static std::array<std::string, 4> ShippedDefaultNames();

    // The tab shown: the set's style, or -1 for a style outside 0-3 (no tab).
    int Tab() const { return set_.style < kAudioStyleCount ? set_.style : -1; }
    // Tab `tab` (0-3) picked: it becomes the set's style. False (nothing
    // changes) outside 0-3.
    bool SelectTab(int tab);
    // The level of `channel` of the style shown (tab 1's when no tab is).
    int Level(AudioChannel channel) const;
    // A slider moved: the level, held to 0-9, goes to the style shown (tab
    // 1's when no tab is). The level kept.
    int SetLevel(AudioChannel channel, int level);
    // Leaving name field `row` (0-3) with `text`: an empty text becomes the
    // row's default name. The name kept (what the field shows now); "" for a
    // row outside 0-3.
    std::string LeaveName(int row, const std::string& text);

    const AudioStyleSet& Set() const { return set_; }

  private:
    int EditedStyle() const { return Tab() < 0 ? 0 : Tab(); }

    AudioStyleSet set_;
    std::array<std::string, 4> defaultNames_;
};
