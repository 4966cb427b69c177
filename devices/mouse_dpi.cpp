/*
 * Converts between sensor DPI values and the level numbers stored for them, using parameters read
 * from a device info block. DpiParamsFromInfo fills the parameters once, and every other function
 * here reads them. DpiFromLevel and LevelFromDpi choose a formula by the sensor field, and sensors
 * without their own case use the linear step-and-base rule. DpiLevelRange, SensorTakesLevelEdits
 * and the stage-field pair tell the caller which levels apply and how a level is packed into a
 * 16-bit stage field.
 */
#include "devices/mouse_dpi.h"

#include <algorithm>

// Reads 16-bit little-endian fields from bytes 9-10, 12-13 and 14-15 and the step from byte 11, so
// info must hold at least 16 bytes.
DpiParams DpiParamsFromInfo(const uint8_t* info) {
    DpiParams p;
    p.sensor = static_cast<uint16_t>(info[9] | (info[10] << 8));
    p.step = info[11];
    p.highestLevel = static_cast<uint16_t>(info[12] | (info[13] << 8));
    p.base = static_cast<uint16_t>(info[14] | (info[15] << 8));
    return p;
}

int DpiFromLevel(const DpiParams& p, int level) {
    switch (p.sensor) {
        case kSensor3104: {
            int dpi;
            if (level <= 0) {
                dpi = 200;
            } else if (level == 1) {
                dpi = 400;
            } else if (level <= 52) {
                // Level 2 gives 400 and level 52 gives 2900, 50 apart.
                dpi = 400 + (level - 2) * 50;
            } else {
                // Level 54 gives 3000 and each later level adds 100; the cap below is reached at
                // level 104.
                dpi = 3000 + (level - 54) * 100;
            }
            return std::min(dpi, 8000);
        }
        case kSensor3325:
            if (level <= 48)
                return p.step * level + p.base;
            // Levels above 48 add 200 each on top of the value at 48; with step 100 and base 100,
            // level 50 gives 4800 + 400 + 100 = 5300.
            return p.step * 48 + (level - 48) * 200 + p.base;
        case kSensor8925:
            if (level <= 99)
                return 50 * level + 50;
            return 100 * (level - 50) + 100;
        default:
            return p.step * level + p.base;
    }
}

int LevelFromDpi(const DpiParams& p, int dpi) {
    int level;
    switch (p.sensor) {
        case kSensor3104:
            if (dpi <= 350) {
                level = 0;
            } else if (dpi < 450) {
                level = 1;
            } else if (dpi <= 2600) {
                // Round trip: 1000 dpi gives 600 / 50 + 2 = 14, and DpiFromLevel(14) gives 400 +
                // 12 × 50 = 1000.
                level = (dpi - 400) / 50 + 2;
            } else {
                level = (dpi - 3000) / 100 + 54;
            }
            break;
        case kSensor3325:
            // A block without a DPI step gives no levels rather than a division by zero.
            if (p.step == 0)
                return 0;
            level = dpi <= 5000 ? (dpi - p.base) / p.step : (dpi - p.base - 5000) / 200 + 48;
            break;
        case kSensor8925:
            // 5100 dpi gives (2550 − 50) / 50 + 50 = 100, which DpiFromLevel maps back to 5100.
            level = dpi <= 5000 ? (dpi - 50) / 50 : (dpi / 2 - 50) / 50 + 50;
            break;
        default:
            if (p.step == 0)
                return 0;
            level = (dpi - p.base) / p.step;
            break;
    }
    // A DPI below the sensor's base gives a negative quotient, and that is returned as level 0.
    return std::max(level, 0);
}

// Both sensor cases start at level 0: one ends at 149, the other at the highestLevel read from the
// info block; any other sensor gets 0 to 0 with the flag set.
LevelRange DpiLevelRange(const DpiParams& p) {
    if (p.sensor == kSensor8925)
        return {0, 149, false};
    if (p.sensor == kSensor3104)
        return {0, p.highestLevel, false};
    return {0, 0, true};
}

bool SensorTakesLevelEdits(uint16_t sensor) {
    return sensor == kSensor8925 || sensor == kSensor3104;
}

// Clamps the level to 0-65535 first. For this sensor the low byte is written to both halves, so
// level 20 gives 0x1414.
uint16_t StageFieldFor(uint16_t sensor, int level) {
    const auto l = static_cast<uint16_t>(std::clamp(level, 0, 0xFFFF));
    if (sensor == kSensor8925) {
        const auto b = static_cast<uint8_t>(l);
        return static_cast<uint16_t>(b | (b << 8));
    }
    return l;
}

// Reads back only the low byte for the duplicated-byte sensor, and the whole field for the others.
int LevelOfStageField(uint16_t sensor, uint16_t x) {
    return sensor == kSensor8925 ? (x & 0xFF) : x;
}
