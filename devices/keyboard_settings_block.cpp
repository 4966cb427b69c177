/*
 * Packs the host's light state and system flags into the keyboard's 45-byte settings block, and
 * reads such a block back. BuildKeyboardBlock turns the effect index into a device code through
 * effectCodes. ReadKeyboardBlock searches the same list to turn the code back into an index, so
 * both calls need the same list. Bytes that no line sets stay zero from the value-initialised
 * array.
 */
#include "devices/keyboard_settings_block.h"

namespace {

// Device codes the keyboard cannot play itself: the two music effects.
constexpr int kMusicCode = 29;
constexpr int kMusicColourCode = 30;

// The keyboard takes the speed reversed: level 0-4 → 4-0.
uint8_t Reversed(uint8_t value) {
    // Values above 4 come out as 0. Within 0-4 the mapping is its own inverse, so reading back
    // with the same function restores the level (1 → 3 → 1).
    return value <= 4 ? static_cast<uint8_t>(4 - value) : 0;
}

uint8_t Low(uint16_t v) {
    // Only the low byte of a 16-bit field goes into the block; e.g. 0x0103 is written as 0x03.
    return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

KeyboardBlock BuildKeyboardBlock(uint8_t firstByte, const LightInfo& light, const KeyboardSystem& s,
                                 std::span<const int> effectCodes) {
    KeyboardBlock b{};
    b[0] = firstByte;
    // An index past the end of effectCodes is written as the index itself, not as a code.
    const int code =
        light.selectItem < effectCodes.size() ? effectCodes[light.selectItem] : light.selectItem;
    b[1] = code == kMusicCode || code == kMusicColourCode ? kKeyboardHostEffect
                                                          : static_cast<uint8_t>(code);
    b[2] = light.light;
    b[3] = Reversed(light.speed);
    b[4] = light.fx;
    b[5] = light.multiColor;
    b[6] = light.red;
    b[7] = light.green;
    b[8] = light.blue;
    b[16] = 0;
    b[18] = light.zzccLedMode;
    b[19] = Low(s.wFlag);
    b[20] = Low(s.key6Flag);
    b[21] = Low(s.winFlag);
    b[22] = Low(s.pollingRate);
    b[25] = light.customGroup;
    return b;
}

KeyboardBlockValues ReadKeyboardBlock(const KeyboardBlock& b, std::span<const int> effectCodes) {
    KeyboardBlockValues v;
    // A block naming the host effect leaves effect empty. Otherwise the first list entry with that
    // code wins, and the i <= 0xFF bound keeps the index inside uint8_t.
    if (b[1] != kKeyboardHostEffect) {
        for (size_t i = 0; i < effectCodes.size() && i <= 0xFF; ++i) {
            if (effectCodes[i] == b[1]) {
                v.effect = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    v.light = b[2];
    v.speed = Reversed(b[3]);
    v.fx = b[4];
    v.multiColor = b[5];
    v.red = b[6];
    v.green = b[7];
    v.blue = b[8];
    v.zzccLedMode = b[18];
    v.wFlag = b[19];
    v.key6Flag = b[20];
    v.winFlag = b[21];
    v.customGroup = b[25];
    return v;
}
