/*
 * Decides which lighting-panel controls are enabled for a panel type and effect, and which
 * direction labels show. It also maps effect numbers to and from the five common effects. Keyboard
 * layouts come from a switch, while mouse and pad/headset layouts come from row tables searched by
 * effect. Every layout starts from kNothing, so an effect no rule covers leaves only the effect
 * panel enabled. ReadColourField turns a colour field's text into a 0-255 value and the text to
 * show.
 */
#include "devices/light_layout.h"

#include <cctype>
#include <initializer_list>

namespace {

// One row of a table: the seven columns as 'E' or 'D' (effect panel,
// multi-colour, colour, palette, brightness, speed, direction) and whether
// "deng_same_mode" may show.
struct Row {
    std::initializer_list<int> effects;
    const char* columns;
    bool same;
};

void ApplyColumns(LightLayout& l, const char* columns) {
    // The pointer order must match the column letters: character i of `columns` sets panels[i],
    // and any letter other than 'E' disables it. `columns` needs at least seven characters.
    PanelState* panels[] = {&l.effect,     &l.multiColour, &l.colour,   &l.palette,
                            &l.brightness, &l.speed,       &l.direction};
    for (size_t i = 0; i < 7; ++i)
        panels[i]->enabled = columns[i] == 'E';
}

// Only the first column, the effect panel, is enabled.
constexpr const char* kNothing = "EDDDDDD";

// FromTable applies every matching row in order, so for an effect listed twice the last row wins;
// e.g. mouse effect 2 enables all seven controls and never allows deng_same_mode.
const Row kMouseRows[] = {
    {{0}, "EDEEEDD", true}, {{1, 6, 7}, "EEEEEED", true}, {{2, 4}, "EEEEEEE", false},
    {{3}, "EDDDEED", true}, {{5, 8}, "EDDDEED", false},   {{10}, "EDDDDDD", true},
};

// Shared by the pad panel and both headset panel types.
const Row kPadRows[] = {
    {{0}, "EEEEEEE", false}, {{1}, "EDDDEED", true}, {{2, 4}, "EEEEEED", true},
    {{3}, "EDEEEDD", true},  {{8}, "EDDDDDD", true},
};

bool Matches(const Row& row, int effect) {
    for (int e : row.effects)
        if (e == effect)
            return true;
    return false;
}

LightLayout FromTable(const Row* begin, const Row* end, int effect, bool sameModeAllowed) {
    LightLayout l;
    ApplyColumns(l, kNothing);
    for (const Row* row = begin; row != end; ++row) {
        if (!Matches(*row, effect))
            continue;
        ApplyColumns(l, row->columns);
        // deng_same_mode shows only when both the row and the caller allow it.
        l.sameMode = row->same && sameModeAllowed;
    }
    return l;
}

void Labels(LightLayout& l, const char* left, const char* right) {
    l.leftLabelId = left;
    l.rightLabelId = right;
}

LightLayout KeyboardLayout(int effect, bool sameModeAllowed) {
    LightLayout l;
    // These are the default labels, which effects 3, 12, 18, 21 and 24 replace.
    Labels(l, "light_set_right_to_left_text", "light_set_left_to_right_text");
    bool same = false;
    const char* columns = kNothing;
    // Effects with no case, such as 0 and 19, keep kNothing and the default labels.
    switch (effect) {
        case 1:
        case 2:
            columns = "EEEEEEE";
            break;
        case 3:
        case 24:
            columns = "EEEEEEE";
            Labels(l, "light_set_clockwise_text", "light_set_anticlockwise_text");
            break;
        case 4:
            columns = "EDDDEED";
            l.colourLayoutEnabled = false;
            same = true;
            break;
        case 5:
        case 23:
            columns = "EEEEEED";
            same = true;
            break;
        case 6:
            columns = "EEEEEDD";
            same = true;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
        case 13:
        case 14:
        case 15:
        case 22:
        case 25:
            columns = "EEEEEED";
            break;
        case 16:
            columns = "EEEEEDD";
            break;
        case 11:
        case 26:
            columns = "EDDDEED";
            l.colourLayoutEnabled = false;
            break;
        case 12:
            columns = "EDDDEEE";
            Labels(l, "light_set_down_to_up_text", "light_set_up_to_down_text");
            break;
        case 17:
            columns = "EDDDEED";
            // shown is separate from enabled: the letters enable speed here, but it is hidden and
            // the zzcc mode control shows instead.
            l.speed.shown = false;
            l.zzccShown = true;
            l.colourLayoutEnabled = false;
            break;
        case 18:
            columns = "EDDDEDE";
            l.colourLayoutEnabled = false;
            Labels(l, "light_set_outside_to_inside_text", "light_set_inside_to_outside_text");
            break;
        case 20:
            columns = "EDEEEDD";
            // Speed is both disabled and hidden, and the custom group control shows.
            l.speed.shown = false;
            l.customShown = true;
            break;
        case 21:
            columns = "EEEEEEE";
            Labels(l, "light_set_up_to_down_text", "light_set_down_to_up_text");
            break;
        case 27:
            columns = "EDDDEED";
            break;
        case 28:
            columns = "EDDDDDD";
            same = true;
            break;
        case 29:
            columns = "EEEEEDE";
            l.speed.shown = false;
            l.audioModeShown = true;
            // Effect 29 also opens the colour controls on tab page 1 and shows the audio mode
            // control.
            l.colourTabPage = 1;
            break;
        case 30:
            columns = "EDDDEDD";
            l.colourLayoutEnabled = false;
            break;
        default:
            break;
    }
    ApplyColumns(l, columns);
    l.sameMode = same && sameModeAllowed;
    return l;
}

// Effects of the common effects: breathing, static, flash, spectrum, off.
struct CommonRow {
    int panelType;
    int effects[5];
};
// Column i of effects is the common effect at position i in the order of the comment above; e.g.
// keyboard effect 23 sits in column 2, so CommonEffectOf returns CommonEffect value 2 for it.
constexpr CommonRow kCommonRows[] = {
    {kLightPanelKeyboard, {5, 6, 23, 4, 28}}, {kLightPanelMouse, {1, 0, 6, 3, 10}},
    {kLightPanelPad, {2, 3, 4, 1, 8}},        {kLightPanelHeadset, {2, 3, 4, 1, 8}},
    {kLightPanelHeadsetUsb, {2, 3, 4, 1, 8}},
};

}  // namespace

// A headset maps to the USB headset panel type; this function never returns kLightPanelHeadset.
int LightPanelType(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Keyboard:
            return kLightPanelKeyboard;
        case DeviceKind::Mouse:
            return kLightPanelMouse;
        case DeviceKind::MousePad:
            return kLightPanelPad;
        case DeviceKind::Headset:
            return kLightPanelHeadsetUsb;
        default:
            return kLightPanelOther;
    }
}

LightLayout LightLayoutFor(int panelType, int effect, bool sameModeAllowed) {
    switch (panelType) {
        case kLightPanelKeyboard:
            return KeyboardLayout(effect, sameModeAllowed);
        case kLightPanelMouse:
            return FromTable(std::begin(kMouseRows), std::end(kMouseRows), effect, sameModeAllowed);
        case kLightPanelPad:
        case kLightPanelHeadset:
        case kLightPanelHeadsetUsb:
            return FromTable(std::begin(kPadRows), std::end(kPadRows), effect, sameModeAllowed);
        // Unknown panel types get kNothing.
        default: {
            LightLayout l;
            ApplyColumns(l, kNothing);
            return l;
        }
    }
}

ColourField ReadColourField(const std::string& text) {
    size_t b = 0, e = text.size();
    // Leading and trailing whitespace is skipped, so " 12 " reads as 12.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    long value = 0;
    bool number = b < e;
    // Digits stop adding once value passes 255, so long text cannot overflow; e.g. "300" reads 300
    // and is clamped to 255, "99999" stops at 999 and gives 255, and "12a" or blank text gives 0.
    for (size_t i = b; i < e && number; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            number = false;
        else if (value <= 255)
            value = value * 10 + (text[i] - '0');
    }
    ColourField f;
    f.value = number ? static_cast<int>(value > 255 ? 255 : value) : 0;
    // The text to show is the normalised number; e.g. " 007 " is shown as "7".
    f.shown = std::to_string(f.value);
    return f;
}

std::optional<CommonEffect> CommonEffectOf(int panelType, int effect) {
    for (const CommonRow& row : kCommonRows) {
        if (row.panelType != panelType)
            continue;
        // The first row for the panel type that holds the effect gives its column index; an effect
        // in no column returns nullopt.
        for (int i = 0; i < 5; ++i)
            if (row.effects[i] == effect)
                return static_cast<CommonEffect>(i);
    }
    return std::nullopt;
}

std::optional<int> EffectForCommon(int panelType, CommonEffect common) {
    if (panelType != kLightPanelKeyboard && panelType != kLightPanelMouse)
        return std::nullopt;  // pads and headsets are only sources
    // E.g. a pad's static (effect 3) is CommonEffect 1 through CommonEffectOf, and this returns
    // keyboard effect 6 for it.
    for (const CommonRow& row : kCommonRows)
        if (row.panelType == panelType)
            return row.effects[static_cast<int>(common)];
    return std::nullopt;
}
