/*
 * Carries out `DEVICE battery`. It checks the arguments and that the kind reports a status, then
 * scans through DiscoverySession and takes the first device of that kind. It reads the device's
 * six-byte status record with the read that fits its class, decodes the record with
 * ReadPowerStatus, and prints it as text or JSON.
 */
#include "cli/battery_command.h"

#include <array>
#include <cstring>

#include <json/json.h>

#include "cli/discovery_session.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/power_status.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"
#include "devices/zentrel_mouse_pad_device.h"
#include "link/result_codes.h"

namespace {

// The record of the first device of the kind; the device's result code.
int ReadRecord(CZentrelUSBDevice& device, std::array<uint8_t, 6>& record) {
    // dynamic_cast picks the read by the device's concrete class. Any other class gets
    // kResultNoReply without any device I/O.
    if (auto* mouse = dynamic_cast<CZentrelMouseDevice*>(&device))
        return mouse->ReadMouseStatus(record);
    if (auto* keyboard = dynamic_cast<CZentrelKeyboardDevice*>(&device))
        return keyboard->ReadKeyboardStatus(record);
    if (auto* pad = dynamic_cast<CZentrelMousePadDevice*>(&device))
        return pad->ReadPadStatus(record);
    return kResultNoReply;
}

// The JSON keys vary: the battery fields appear only when the record has a battery, and phone_type
// only when a phone is present.
Json::Value StatusJson(const PowerStatus& s) {
    Json::Value v(Json::objectValue);
    if (s.HasBattery()) {
        v["percent"] = s.percent;
        // "charging" holds the raw charge byte, while "charge_state" gives its word.
        v["charging"] = s.chargeByte;
        v["charge_state"] = ChargeWord(s.charge);
    }
    v["connection"] = s.throughReceiver ? "receiver" : "cable";
    if (s.HasPhone())
        v["phone_type"] = PhoneTypeWord(s.phone);
    return v;
}

void PrintStatus(std::FILE* out, const std::string& kind, const PowerStatus& s) {
    std::fprintf(out, "%s by %s\n", kind.c_str(), s.throughReceiver ? "receiver" : "cable");
    if (s.HasBattery())
        std::fprintf(out, "battery:             %d%%, %s (state %d)\n", s.percent,
                     ChargeWord(s.charge), s.chargeByte);
    if (s.HasPhone())
        std::fprintf(out, "phone on the pad:    %s\n", PhoneTypeWord(s.phone));
}

}  // namespace

int RunBatteryCommand(const std::string& kind, int argc, char** argv, int first, std::FILE* out,
                      std::FILE* err) {
    bool json = false;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") != 0) {
            std::fprintf(err, "r730ctl: %s battery: unknown argument '%s'\n", kind.c_str(),
                         argv[i]);
            return 2;
        }
        json = true;
    }
    // An unknown kind gives null from KindOfName and is treated like a kind without status,
    // returning 2.
    const DeviceKindRow* row = KindOfName(kind);
    if (!row || !row->ReportsStatus()) {
        std::fprintf(err, "r730ctl: %s battery: the %s reports no status\n", kind.c_str(),
                     kind.c_str());
        return 2;
    }
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelUSBDevice* device = nullptr;
    // Keeps the first matching device; any later device of the same kind is ignored.
    for (const SessionDevice& d : session.Devices())
        if (d.kind == kind && !device)
            device = d.device;
    if (!device) {
        std::fprintf(err, "r730ctl: no %s found\n", kind.c_str());
        return 1;
    }
    // The device was found but its command link did not open, so the status cannot be read.
    if (!device->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the %s (permission?)\n", kind.c_str());
        return 1;
    }
    std::array<uint8_t, 6> record{};
    const int r = ReadRecord(*device, record);
    if (r != kResultOk) {
        std::fprintf(err, "r730ctl: %s battery: no status: %s (result %d)\n", kind.c_str(),
                     ResultText(r, kind).c_str(), r);
        return 1;
    }
    // The row's kind is passed so that the record is decoded by the device kind's layout.
    const PowerStatus s = ReadPowerStatus(record.data(), record.size(), row->kind);
    if (json)
        PrintJson(out, StatusJson(s));
    else
        PrintStatus(out, kind, s);
    return 0;
}
