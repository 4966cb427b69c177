#include "devices/light_editor.h"

#include <utility>

namespace {

uint32_t ArgbOf(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

}  // namespace

void LightEditor::SetEffectList(std::vector<std::string> names, std::vector<bool> visible,
                                int maxBrightness, int maxSpeed) {
    names_ = std::move(names);
    visible_ = std::move(visible);
    visible_.resize(names_.size(), true);
    maxBrightness_ = maxBrightness;
    maxSpeed_ = maxSpeed;
}

uint32_t LightEditor::Argb() const {
    return ArgbOf(light_.red, light_.green, light_.blue);
}

bool LightEditor::SelectEffect(int index) {
    if (index < 0 || index > 0xFF || static_cast<size_t>(index) >= names_.size())
        return false;
    light_.selectItem = static_cast<uint8_t>(index);
    return true;
}

bool LightEditor::SetBrightness(int level) {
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
    light_.multiColor = 0;
    return f;
}

void LightEditor::PickColour(uint32_t argb) {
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
