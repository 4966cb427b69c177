/*
 * Holds the lighting panel's editable state and enforces each control's range. SetEffectList and
 * SetCustomEffects supply the lists that the selection methods check against, so they come before
 * SelectEffect or SelectRow. Show loads the state to edit. The row methods map between the panel's
 * combined list (built-in effects, a separator, user effects) and the pair selectItem plus
 * customItem_. Every colour edit switches multiColor off.
 */
#include "devices/light_editor.h"

#include <utility>

namespace {

uint32_t ArgbOf(uint8_t r, uint8_t g, uint8_t b) {
    // Alpha is always full; e.g. (255, 128, 0) gives 0xFFFF8000.
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

}  // namespace

void LightEditor::SetEffectList(std::vector<std::string> names, std::vector<bool> visible,
                                int maxBrightness, int maxSpeed) {
    names_ = std::move(names);
    visible_ = std::move(visible);
    // visible_ is padded with true, or cut, to one flag per name, so indexing it by a name index
    // stays in range.
    visible_.resize(names_.size(), true);
    maxBrightness_ = maxBrightness;
    maxSpeed_ = maxSpeed;
}

uint32_t LightEditor::Argb() const {
    return ArgbOf(light_.red, light_.green, light_.blue);
}

bool LightEditor::SelectEffect(int index) {
    // Besides the list length, the 0xFF bound keeps the index within selectItem's byte.
    if (index < 0 || index > 0xFF || static_cast<size_t>(index) >= names_.size())
        return false;
    light_.selectItem = static_cast<uint8_t>(index);
    // Choosing a built-in effect directly clears any user-effect choice.
    customItem_ = -1;
    return true;
}

void LightEditor::SetCustomEffects(std::vector<std::string> names, std::vector<bool> playsCustom) {
    customNames_ = std::move(names);
    playsCustom_ = std::move(playsCustom);
}

int LightEditor::RowCount() const {
    const int builtIn = static_cast<int>(names_.size());
    // E.g. 10 built-in and 2 user effects give 13 rows: 0-9 built-in, 10 the separator, 11-12 the
    // user effects.
    return customNames_.empty() ? builtIn : builtIn + 1 + static_cast<int>(customNames_.size());
}

int LightEditor::SeparatorRow() const {
    return customNames_.empty() ? -1 : static_cast<int>(names_.size());
}

bool LightEditor::PlaysCustom(int effect) const {
    return effect >= 0 && static_cast<size_t>(effect) < playsCustom_.size() &&
           playsCustom_[static_cast<size_t>(effect)];
}

int LightEditor::SelectedCustomEffect() const {
    if (!PlaysCustom(light_.selectItem))
        return -1;
    // Without a stored CustomItem, the effect number itself is taken as the user-effect place. A
    // place beyond customNames_ gives -1.
    const int place = customItem_ >= 0 ? customItem_ : light_.selectItem;
    return static_cast<size_t>(place) < customNames_.size() ? place : -1;
}

int LightEditor::SelectedRow() const {
    if (const int custom = SelectedCustomEffect(); custom >= 0)
        return SeparatorRow() + 1 + custom;
    return light_.selectItem < names_.size() ? light_.selectItem : -1;
}

bool LightEditor::SelectRow(int row) {
    if (row < 0 || row >= RowCount() || row == SeparatorRow())
        return false;
    if (row < static_cast<int>(names_.size()))
        return SelectEffect(row);
    // E.g. row 12 with 10 built-in effects is user place 1.
    const int place = row - SeparatorRow() - 1;
    // The place itself becomes the effect number when the custom runner plays that number.
    int number = PlaysCustom(place) ? place : -1;
    // Otherwise the device's first custom number, a hidden entry of the list
    // when it has one.
    for (int n = 0; number < 0 && n < static_cast<int>(playsCustom_.size()); ++n)
        if (PlaysCustom(n) && static_cast<size_t>(n) < names_.size() && !visible_[n])
            number = n;
    // As a last resort, the first number the custom runner plays, visible or not. If there is
    // none, the selection fails with nothing changed.
    for (int n = 0; number < 0 && n < static_cast<int>(playsCustom_.size()) && n <= 0xFF; ++n)
        if (PlaysCustom(n))
            number = n;
    if (number < 0 || number > 0xFF)
        return false;
    light_.selectItem = static_cast<uint8_t>(number);
    // customItem_ keeps the user's place even when selectItem holds a different number.
    customItem_ = place;
    return true;
}

bool LightEditor::SetBrightness(int level) {
    // The upper bound is the maximum given to SetEffectList, kLightLevelMax by default.
    if (level < 0 || level > maxBrightness_)
        return false;
    light_.light = static_cast<uint8_t>(level);
    return true;
}

bool LightEditor::SetSpeed(int level) {
    if (level < 0 || level > maxSpeed_)
        return false;
    light_.speed = static_cast<uint8_t>(level);
    return true;
}

ColourField LightEditor::CommitColourText(ColourChannel channel, const std::string& text) {
    const ColourField f = ReadColourField(text);
    // ReadColourField already clamps f.value to 0-255, so this cast loses nothing.
    const auto v = static_cast<uint8_t>(f.value);
    switch (channel) {
        case ColourChannel::Red:
            light_.red = v;
            break;
        case ColourChannel::Green:
            light_.green = v;
            break;
        case ColourChannel::Blue:
            light_.blue = v;
            break;
    }
    // Any committed field switches to single colour, including unparseable text read as 0.
    light_.multiColor = 0;
    return f;
}

void LightEditor::PickColour(uint32_t argb) {
    // The alpha byte is ignored; each cast keeps the low byte of its shift.
    light_.red = static_cast<uint8_t>(argb >> 16);
    light_.green = static_cast<uint8_t>(argb >> 8);
    light_.blue = static_cast<uint8_t>(argb);
    light_.multiColor = 0;
}

bool LightEditor::SetZzccMode(int mode) {
    if (mode < 0 || mode >= kZzccModes)
        return false;
    light_.zzccLedMode = static_cast<uint8_t>(mode);
    return true;
}

bool LightEditor::SetCustomGroup(int group) {
    if (group < 0 || group >= kCustomGroups)
        return false;
    light_.customGroup = static_cast<uint8_t>(group);
    return true;
}

uint32_t AudioEditedArgb(const AudioLightInfo& a) {
    // Uses the same colorTypeFlags test as SetAudioEditedColour, so reading and then writing back
    // touches the same three fields.
    return a.colorTypeFlags ? ArgbOf(a.fgColorR, a.fgColorG, a.fgColorB)
                            : ArgbOf(a.bkColorR, a.bkColorG, a.bkColorB);
}

void SetAudioEditedColour(AudioLightInfo& a, uint32_t argb) {
    const auto r = static_cast<uint8_t>(argb >> 16), g = static_cast<uint8_t>(argb >> 8),
               b = static_cast<uint8_t>(argb);
    if (a.colorTypeFlags) {
        a.fgColorR = r;
        a.fgColorG = g;
        a.fgColorB = b;
    } else {
        a.bkColorR = r;
        a.bkColorG = g;
        a.bkColorB = b;
    }
}
