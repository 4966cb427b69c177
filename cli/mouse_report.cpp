/*
 * Formats a MouseSnapshot and the mouse's battery record for `mouse show`. MouseSettingsJson and
 * PrintMouseSettings walk the same fields, one as a JSON object and one as aligned text. The
 * fields are connection, sensor, the first stageCount DPI stages, the system options together with
 * the option the page shows, the sleep timers and the light effect. ReadMouseBattery asks the
 * mouse for its status record. The battery helpers give null or "not available" when that record
 * could not be read.
 */
#include "cli/mouse_report.h"

#include <array>

#include "link/result_codes.h"

namespace {

const char* Connection(const MouseSnapshot& mouse) {
    return mouse.throughReceiver ? "receiver" : "cable";
}

std::string HexColour(Rgb c) {
    return ColourText(c.r, c.g, c.b);
}

}  // namespace

MouseBattery ReadMouseBattery(CZentrelMouseDevice& mouse) {
    // The record starts zeroed and only its first two bytes are used. On a failed read the default
    // MouseBattery, with known false, is returned.
    std::array<uint8_t, 6> record{};
    MouseBattery b;
    if (mouse.ReadMouseStatus(record) != kResultOk)
        return b;
    b.known = true;
    b.percent = record[0];
    b.charging = record[1];
    return b;
}

std::string ColourText(uint8_t red, uint8_t green, uint8_t blue) {
    char text[8];
    // Eight bytes hold '#', six digits and the terminator. Each uint8_t is promoted to int, so
    // %02x prints exactly two digits.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
    return text;
}

std::string ShownOptionText(int value, int option) {
    // Value 4 with option 0 gives "4 (shown as option 0)"; value 2 with option 2 gives just "2".
    std::string text = std::to_string(value);
    if (option != value)
        text += " (shown as option " + std::to_string(option) + ")";
    return text;
}

Json::Value MouseSettingsJson(const MouseSnapshot& mouse) {
    Json::Value v(Json::objectValue);
    v["connection"] = Connection(mouse);
    v["sensor_id"] = mouse.dpi.sensor;
    v["active_stage"] = mouse.activeStage;
    Json::Value stages(Json::arrayValue);
    // Only the first stageCount stages are listed, whatever else the array holds.
    for (int i = 0; i < mouse.stageCount; ++i) {
        const MouseSnapshotStage& row = mouse.stages[static_cast<size_t>(i)];
        Json::Value s(Json::objectValue);
        s["index"] = i;
        s["enabled"] = row.enabled;
        s["dpi"] = row.dpi;
        s["level"] = row.level;
        s["colour"] = HexColour(row.colour);
        // True for the stage whose index equals activeStage. If activeStage lies outside 0 to
        // stageCount-1, no stage is marked.
        s["active"] = i == mouse.activeStage;
        stages.append(s);
    }
    v["stages"] = stages;
    const MouseSystem& m = mouse.system;
    v["report_rate"] = m.reportRate;
    // Each option setting is paired with its option in its own member, so a reader can compare
    // them without parsing text.
    v["report_rate_option"] = mouse.reportRateOption;
    v["lift_off"] = m.silentAltitude;
    v["lift_off_option"] = mouse.liftOffOption;
    v["linear_calibration"] = m.linearCalibration;
    v["linear_calibration_option"] = mouse.calibrationOption;
    v["ripple"] = m.ripple;
    v["ripple_option"] = mouse.rippleOption;
    v["debounce"] = m.keyDebounceTime;
    Json::Value sleep(Json::objectValue);
    sleep["ble1"] = m.bleSleep1;
    sleep["ble2"] = m.bleSleep2;
    sleep["dev1"] = m.deviceSleep1;
    sleep["dev2"] = m.deviceSleep2;
    v["sleep"] = sleep;
    Json::Value light(Json::objectValue);
    light["index"] = mouse.lightEffect;
    light["name"] = mouse.lightEffectName;
    v["light_effect"] = light;
    return v;
}

void PrintMouseSettings(std::FILE* out, const MouseSnapshot& mouse) {
    std::fprintf(out, "mouse by %s, sensor 0x%04x\n", Connection(mouse), mouse.dpi.sensor);
    std::fprintf(out, "DPI stages:\n");
    for (int i = 0; i < mouse.stageCount; ++i) {
        const MouseSnapshotStage& row = mouse.stages[static_cast<size_t>(i)];
        std::fprintf(out, "  %d  %-3s  %5d DPI  %s%s\n", i, row.enabled ? "on" : "off", row.dpi,
                     HexColour(row.colour).c_str(), i == mouse.activeStage ? "  active" : "");
    }
    const MouseSystem& m = mouse.system;
    std::fprintf(out, "report rate:         %d (option %d)\n", m.reportRate,
                 mouse.reportRateOption);
    std::fprintf(out, "lift-off:            %s\n",
                 ShownOptionText(m.silentAltitude, mouse.liftOffOption).c_str());
    std::fprintf(out, "linear calibration:  %s\n",
                 ShownOptionText(m.linearCalibration, mouse.calibrationOption).c_str());
    std::fprintf(out, "ripple:              %s\n",
                 ShownOptionText(m.ripple, mouse.rippleOption).c_str());
    std::fprintf(out, "debounce:            %d\n", m.keyDebounceTime);
    std::fprintf(out, "sleep:               ble1 %d, ble2 %d, dev1 %d, dev2 %d\n", m.bleSleep1,
                 m.bleSleep2, m.deviceSleep1, m.deviceSleep2);
    // The effect's name is added only when the snapshot has one; the index is always printed.
    const std::string named =
        mouse.lightEffectName.empty() ? "" : " (" + mouse.lightEffectName + ")";
    std::fprintf(out, "light effect:        %d%s\n", mouse.lightEffect, named.c_str());
}

Json::Value BatteryJson(const MouseBattery& battery) {
    // Unknown battery gives JSON null rather than zeros, so a reader can tell it apart from an
    // empty, not-charging battery.
    if (!battery.known)
        return Json::Value();
    Json::Value v(Json::objectValue);
    v["percent"] = battery.percent;
    v["charging"] = battery.charging;
    return v;
}

void PrintBattery(std::FILE* out, const MouseBattery& battery) {
    if (!battery.known) {
        std::fprintf(out, "battery:             not available\n");
        return;
    }
    std::fprintf(out, "battery:             %d%%, charging state %d\n", battery.percent,
                 battery.charging);
}
