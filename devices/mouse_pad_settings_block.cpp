/*
 * Converts the mouse pad's settings block between the program's mirror and the form the device
 * takes. Effects go through a mode table: the mirror holds the table index and the wire holds the
 * table's value. Speed is inverted against kPadMaxLevel in both directions. PutLightInMirror and
 * LightOfMirror copy the light fields between the mirror and a LightInfo.
 */
#include "devices/mouse_pad_settings_block.h"

#include <algorithm>

uint8_t PadSpeedToWire(uint8_t level) {
    return static_cast<uint8_t>(kPadMaxLevel - std::min(level, kPadMaxLevel));
}

uint8_t PadSpeedFromWire(uint8_t wire) {
    return static_cast<uint8_t>(kPadMaxLevel - std::min(wire, kPadMaxLevel));
}

PadBlock PadWireBlock(const PadBlock& mirror, std::span<const int> modes) {
    PadBlock wire = mirror;
    const size_t effect = mirror[kPadByteEffect];
    int mode = 0;
    // Effect indices of 9 or more, or past the table, send the table's first mode; an empty table
    // sends 0.
    if (effect < modes.size() && effect < 9)
        mode = modes[effect];
    else if (!modes.empty())
        mode = modes[0];
    wire[kPadByteEffect] = static_cast<uint8_t>(mode);
    wire[kPadByteSpeed] = PadSpeedToWire(mirror[kPadByteSpeed]);
    return wire;
}

PadBlock PadMirrorOf(std::span<const uint8_t> wire, uint8_t activeProfile,
                     std::span<const int> modes) {
    PadBlock mirror{};
    // A wire block shorter than the mirror leaves the remaining bytes zero, and a longer one is
    // cut.
    std::copy_n(wire.begin(), std::min(wire.size(), mirror.size()), mirror.begin());
    mirror[kPadByteProfile] = activeProfile;
    // A wire mode missing from the table is kept as the raw byte.
    const auto it = std::find(modes.begin(), modes.end(), int{mirror[kPadByteEffect]});
    if (it != modes.end())
        mirror[kPadByteEffect] = static_cast<uint8_t>(it - modes.begin());
    mirror[kPadByteSpeed] = PadSpeedFromWire(mirror[kPadByteSpeed]);
    return mirror;
}

void PutLightInMirror(PadBlock& mirror, const LightInfo& light) {
    mirror[kPadByteEffect] = light.selectItem;
    mirror[kPadByteBrightness] = light.light;
    mirror[kPadByteSpeed] = light.speed;
    mirror[kPadByteDirection] = light.fx;
    mirror[kPadByteMultiColor] = light.multiColor;
    mirror[kPadByteRed] = light.red;
    mirror[kPadByteRed + 1] = light.green;
    mirror[kPadByteRed + 2] = light.blue;
}

LightInfo LightOfMirror(const PadBlock& mirror, LightInfo light, size_t effectCount) {
    // An effect byte at or past effectCount leaves the incoming LightInfo's selection as it was.
    if (mirror[kPadByteEffect] < effectCount)
        light.selectItem = mirror[kPadByteEffect];
    light.light = mirror[kPadByteBrightness];
    light.speed = mirror[kPadByteSpeed];
    light.fx = mirror[kPadByteDirection];
    light.multiColor = mirror[kPadByteMultiColor];
    light.red = mirror[kPadByteRed];
    light.green = mirror[kPadByteRed + 1];
    light.blue = mirror[kPadByteRed + 2];
    return light;
}
