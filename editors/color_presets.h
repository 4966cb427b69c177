// The twenty preset colours of the colour dialog and the lighting panel (0xAARRGGBB).
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<uint32_t, 20> kPresetColours = {
    0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFF80FF00, 0xFF00FF00, 0xFF00FF80, 0xFF00FFFF,
    0xFF0080FF, 0xFF0000FF, 0xFF8000FF, 0xFFFF00FF, 0xFFFF0080, 0xFFFFFFFF, 0xFFC0C0C0,
    0xFF808080, 0xFFFF6060, 0xFF60FF60, 0xFF6060FF, 0xFFFFC080, 0xFF80C0FF,
};
