/*
 * Edits a copy of one audio style set: the picked tab becomes its style, whose three levels sit
 * side by side in colours, and an emptied name takes its row's default.
 */
#include "profiles/music_style_editor.h"

#include <algorithm>

MusicStyleEditor::MusicStyleEditor(const AudioStyleSet& set,
                                   std::array<std::string, 4> defaultNames)
    : set_(set), defaultNames_(std::move(defaultNames)) {}

std::array<std::string, 4> MusicStyleEditor::ShippedDefaultNames() {
    return {"第一组", "第二组", "第三组", "第四组"};
}

bool MusicStyleEditor::SelectTab(int tab) {
    if (tab < 0 || tab >= kAudioStyleCount)
        return false;
    set_.style = static_cast<uint8_t>(tab);
    return true;
}

int MusicStyleEditor::Level(AudioChannel channel) const {
    // Each style owns three consecutive slots, so style 2, Blue reads colours[2*3+2] = colours[8].
    return set_.colours[static_cast<std::size_t>(EditedStyle() * 3 + static_cast<int>(channel))];
}

int MusicStyleEditor::SetLevel(AudioChannel channel, int level) {
    // A slider value of 12 is stored as 9, and -3 as 0.
    const int kept = std::clamp(level, 0, kAudioColourMax);
    set_.colours[static_cast<std::size_t>(EditedStyle() * 3 + static_cast<int>(channel))] =
        static_cast<uint8_t>(kept);
    return kept;
}

std::string MusicStyleEditor::LeaveName(int row, const std::string& text) {
    if (row < 0 || row >= kAudioStyleCount)
        return {};
    const auto r = static_cast<std::size_t>(row);
    set_.names[r] = text.empty() ? defaultNames_[r] : text;
    return set_.names[r];
}
