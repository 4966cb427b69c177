// "color_option_info.config": the colour dialog's twenty presets and the
// user's collection of twenty colour slots, kept in the user's config folder.
// Colours are eight upper-case hexadecimal digits AARRGGBB.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr size_t kColourSlots = 20;

struct ColourSlot {
    uint32_t colour = 0xFFFFFFFFu;
    std::string userData;  // "1": the slot holds a colour
    bool Filled() const { return userData == "1"; }
    bool operator==(const ColourSlot&) const = default;
};

struct ColourOptions {
    std::array<uint32_t, kColourSlots> presets{};
    int presetIndex = 4;
    std::array<ColourSlot, kColourSlots> collection{};
    int collectionIndex = -1;
};

// $XDG_CONFIG_HOME (default ~/.config) + "/R730-VXT-1K Gaming Mouse/color_option_info.config".
std::string ColourOptionsPath();
std::string ColourText(uint32_t argb);
// Base-16 of the whole text; 0 when it is not one.
uint32_t ParseColourText(const std::string& text);

// Reads the user's file; when it reads as null, the default copy is read and
// written whole as the user's file (its result in *writeResult). Presets not
// in the file keep the values `presets` gives.
ColourOptions LoadColourOptions(const std::string& path, const std::string& defaultPath,
                                const std::array<uint32_t, kColourSlots>& presets,
                                int* writeResult = nullptr);
// Read-modify-write of the user's file, written atomically; 0 or an errno value.
int SaveColourPresets(const std::string& path, const ColourOptions& options);
int SaveColourCollection(const std::string& path, const ColourOptions& options);
