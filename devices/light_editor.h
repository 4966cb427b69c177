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

    // The user-defined effects (the library row's names) and which effect
    // numbers the device plays with its custom step runner (index = number).
    void SetCustomEffects(std::vector<std::string> names, std::vector<bool> playsCustom);
    const std::vector<std::string>& CustomNames() const { return customNames_; }
    // The effect list as the panel shows it: the built-in effects, then, when
    // there are user-defined effects, a separator row and the user's effects.
    int RowCount() const;
    int SeparatorRow() const;  // -1 without user-defined effects
    // The row of the light state's effect, or -1.
    int SelectedRow() const;
    // A built-in row selects that effect; a user's row selects the effect
    // through a number the device plays with the custom runner (the entry's
    // own place when it is one, so that "SelectItem" alone still names it),
    // with "CustomItem" = its place. False for the separator or a bad row.
    bool SelectRow(int row);
    // The user-defined effect being played (its place in the row), or -1.
    int SelectedCustomEffect() const;
    // The profile's "CustomItem" (-1: none) kept with the light state.
    int CustomItem() const { return customItem_; }
    void ShowCustomItem(int item) { customItem_ = item < 0 ? -1 : item; }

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
    bool PlaysCustom(int effect) const;

    int panelType_ = kLightPanelOther;
    bool sameModeAllowed_ = true;
    std::vector<std::string> names_;
    std::vector<bool> visible_;
    int maxBrightness_ = kLightLevelMax;
    int maxSpeed_ = kLightLevelMax;
    LightInfo light_;
    std::vector<std::string> customNames_;
    std::vector<bool> playsCustom_;
    int customItem_ = -1;
};

// The audio colour being edited: the foreground colour when "ColorTypeFlags"
// is set, else the background colour.
uint32_t AudioEditedArgb(const AudioLightInfo& audio);
void SetAudioEditedColour(AudioLightInfo& audio, uint32_t argb);
