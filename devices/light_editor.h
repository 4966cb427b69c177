// The lighting panel's model: the light state being edited, the effect list
// and the rules of each control (ranges, the colour fields, direction,
// multi-colour). Toolkit-free: the panel widget and r730ctl edit through it,
// and hand the result to the device with ApplyLightInfo (light_apply.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/light_layout.h"
#include "profiles/profile_records.h"

inline constexpr int kLightLevelMax = 4;  // brightness and speed levels 0-4
inline constexpr int kZzccModes = 4;
inline constexpr int kCustomGroups = 3;
inline constexpr int kAudioModes = 4;

enum class ColourChannel { Red, Green, Blue };

class LightEditor {
  public:
    void SetPanelType(int type) { panelType_ = type; }
    int PanelType() const { return panelType_; }
    void SetSameModeAllowed(bool on) { sameModeAllowed_ = on; }
    void SetEffectList(std::vector<std::string> names, std::vector<bool> visible,
                       int maxBrightness = kLightLevelMax, int maxSpeed = kLightLevelMax);
    const std::vector<std::string>& EffectNames() const { return names_; }
    const std::vector<bool>& Visible() const { return visible_; }
    int MaxBrightness() const { return maxBrightness_; }
    int MaxSpeed() const { return maxSpeed_; }

    // The light state shown and edited.
    void Show(const LightInfo& light) { light_ = light; }
    const LightInfo& Light() const { return light_; }
    // 0xFF000000 | red << 16 | green << 8 | blue.
    uint32_t Argb() const;
    LightLayout Layout() const {
        return LightLayoutFor(panelType_, light_.selectItem, sameModeAllowed_);
    }

    // The edits. Each returns false, changing nothing, for a value out of range.
    bool SelectEffect(int index);
    bool SetBrightness(int level);
    bool SetSpeed(int level);
    // A committed colour field: the component and the text the field shows;
    // single colour from then on.
    ColourField CommitColourText(ColourChannel channel, const std::string& text);
    // A colour picked on the palette: single colour from then on.
    void PickColour(uint32_t argb);
    void SetMultiColour(bool on) { light_.multiColor = on ? 1 : 0; }
    // Left is "Fx" 1, right "Fx" 0.
    void SetDirectionLeft(bool left) { light_.fx = left ? 1 : 0; }
    bool DirectionLeft() const { return light_.fx != 0; }
    bool SetZzccMode(int mode);
    bool SetCustomGroup(int group);

  private:
    int panelType_ = kLightPanelOther;
    bool sameModeAllowed_ = true;
    std::vector<std::string> names_;
    std::vector<bool> visible_;
    int maxBrightness_ = kLightLevelMax;
    int maxSpeed_ = kLightLevelMax;
    LightInfo light_;
};

// The audio colour being edited: the foreground colour when "ColorTypeFlags"
// is set, else the background colour.
uint32_t AudioEditedArgb(const AudioLightInfo& audio);
void SetAudioEditedColour(AudioLightInfo& audio, uint32_t argb);
