// What the lighting panel shows for an effect: which of its sub-panels are
// enabled and shown, by panel type and effect, plus the colour-field rule and
// the common effects of synchronised lighting. Toolkit-free: the panel widget
// and r730ctl read the same tables.
#pragma once

#include <optional>
#include <string>

#include "devices/device_kind.h"

// The panel types the lighting panel serves.
inline constexpr int kLightPanelKeyboard = 1;
inline constexpr int kLightPanelMouse = 2;
inline constexpr int kLightPanelPad = 3;
inline constexpr int kLightPanelHeadset = 4;
inline constexpr int kLightPanelHeadsetUsb = 7;
inline constexpr int kLightPanelOther = 5;

// The panel type of a device kind.
int LightPanelType(DeviceKind kind);

struct PanelState {
    bool enabled = true;
    bool shown = true;
    bool operator==(const PanelState&) const = default;
};

struct LightLayout {
    PanelState effect;       // "lighteffect_layout"
    PanelState multiColour;  // "deng_7color_check"
    PanelState colour;       // "deng_color_layout"
    PanelState palette;      // "colorpallet_layout"
    PanelState brightness;   // "deng_light_layout"
    PanelState speed;        // "deng_speed_layout"
    PanelState direction;    // "deng_fx_layout"
    bool sameMode = false;   // "deng_same_mode" shown
    // The keyboard's further containers.
    bool customShown = false;         // "lightcustom_layout"
    bool zzccShown = false;           // "light_combo_ZZCCmodeSelectLayout"
    bool audioModeShown = false;      // "light_combo_AudiomodeSelectLayout"
    bool colourLayoutEnabled = true;  // "light_color_layout"
    int colourTabPage = 0;            // "light_color_tablayout": 0 colour, 1 audio colour
    // Language ids of the direction options (left "deng_FXL_check", right
    // "deng_FXR_check"); empty: the layout's own labels.
    std::string leftLabelId;
    std::string rightLabelId;
    bool operator==(const LightLayout&) const = default;
};

// The layout for `effect` on a panel of `panelType`; "deng_same_mode" is
// shown only where the table allows it and sameModeAllowed is set.
LightLayout LightLayoutFor(int panelType, int effect, bool sameModeAllowed);

// A committed colour field: the component it gives and the text the field
// shows afterwards. Empty or not a number: 0 and "0"; above 255: 255 and
// "255"; leading and trailing blanks are ignored.
struct ColourField {
    int value = 0;
    std::string shown;
};
ColourField ReadColourField(const std::string& text);

// Synchronised lighting: the common effect of a panel type's effect, and the
// effect a keyboard or mouse plays for a common effect.
enum class CommonEffect { Breathing, Static, Flash, Spectrum, Off };
std::optional<CommonEffect> CommonEffectOf(int panelType, int effect);
std::optional<int> EffectForCommon(int panelType, CommonEffect common);
