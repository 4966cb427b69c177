/*
 * Runs `mousepad show|defaults [--json]`. It parses the words by hand, locks the MousePad folder,
 * scans, takes the first mouse pad, and reads it and its settings. It then either prints a
 * lighting snapshot or restores the default profile and writes it to the pad. LightJson and
 * PrintLight render the same snapshot fields as JSON or as text. Defaults reuses the keyboard's
 * commit JSON for the saved and sent results. Exit codes are 2 for wrong use, 1 for a missing pad
 * or a failed read, save or write, and 0 otherwise.
 */
#include "cli/mousepad_command.h"

#include <cstring>
#include <string>

#include <json/json.h>

#include "cli/discovery_session.h"
#include "cli/keyboard_command.h"
#include "cli/locked_folder.h"
#include "cli/mouse_report.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/mouse_pad_snapshot.h"
#include "devices/power_status.h"
#include "devices/zentrel_mouse_pad_device.h"
#include "link/result_codes.h"

namespace {

Json::Value LightJson(const MousePadSnapshot& p) {
    Json::Value v(Json::objectValue);
    v["connection"] = p.throughReceiver ? "receiver" : "cable";
    v["active_profile"] = p.activeProfile;
    Json::Value light(Json::objectValue);
    light["index"] = p.light.selectItem;
    light["name"] = p.lightEffectName;
    light["brightness"] = p.light.light;
    light["speed"] = p.light.speed;
    light["direction"] = p.light.fx;
    // colourful is the nonzero test of multiColor, and the single colour is given as well.
    light["colourful"] = p.light.multiColor != 0;
    light["colour"] = ColourText(p.light.red, p.light.green, p.light.blue);
    v["light_effect"] = light;
    Json::Value block(Json::arrayValue);
    for (uint8_t b : p.mirror)
        block.append(b);
    v["block"] = block;
    // phone_type appears only when the status was known. Values outside 1 to 3 become 0 before the
    // cast to PhoneType.
    if (p.statusKnown)
        v["phone_type"] = PhoneTypeWord(
            static_cast<PhoneType>(p.phoneType >= 1 && p.phoneType <= 3 ? p.phoneType : 0));
    return v;
}

void PrintLight(std::FILE* out, const MousePadSnapshot& p) {
    std::fprintf(out, "mouse pad by %s, profile %d on the pad\n",
                 p.throughReceiver ? "receiver" : "cable", p.activeProfile);
    const std::string named = p.lightEffectName.empty() ? "" : " (" + p.lightEffectName + ")";
    std::fprintf(out, "light effect:        %d%s\n", p.light.selectItem, named.c_str());
    std::fprintf(out, "brightness:          %d\n", p.light.light);
    std::fprintf(out, "speed:               %d\n", p.light.speed);
    std::fprintf(out, "direction:           %d\n", p.light.fx);
    std::fprintf(out, "colour:              %s%s\n", p.light.multiColor ? "colourful, " : "",
                 ColourText(p.light.red, p.light.green, p.light.blue).c_str());
    std::fprintf(out, "block on the pad:   ");
    // Each byte of the pad's block prints as two hex digits, for example 5 as " 05".
    for (uint8_t b : p.mirror)
        std::fprintf(out, " %02x", b);
    std::fprintf(out, "  (effect as index, speed as level)\n");
}

CZentrelMousePadDevice* FindPad(const std::vector<SessionDevice>& devices) {
    for (const SessionDevice& d : devices)
        if (d.kind == "mousepad")
            return dynamic_cast<CZentrelMousePadDevice*>(d.device);
    return nullptr;
}

}  // namespace

int RunMousePadCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    std::string action;
    bool json = false;
    // --json may appear anywhere, any number of times. The first show or defaults sets the action.
    // A second action word, as in "show defaults", counts as an unknown argument and gives 2.
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (action.empty() &&
                 (std::strcmp(argv[i], "show") == 0 || std::strcmp(argv[i], "defaults") == 0))
            action = argv[i];
        else {
            std::fprintf(err, "r730ctl: mousepad: unknown argument '%s' (show, defaults)\n",
                         argv[i]);
            return 2;
        }
    }
    if (action.empty()) {
        std::fprintf(err, "r730ctl: mousepad: say show or defaults\n");
        return 2;
    }
    const LockedFolder folder("MousePad", "mousepad " + action, err, false);
    if (!folder.Ok())
        return 1;
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelMousePadDevice* pad = FindPad(session.Devices());
    if (!pad) {
        std::fprintf(err, "r730ctl: no mouse pad found\n");
        return 1;
    }
    if (!pad->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the mouse pad (permission?)\n");
        return 1;
    }
    PrepareDevice(*pad);
    // The pad is read before any action. Its settings are read only when that first read
    // succeeded, and the first failing result is the one reported.
    int read = pad->ReadPad();
    // r730ctl's own device object draws no preview; the application's keeps its.
    if (!DevicesLentToThisThread())
        pad->StopLightingThread();
    if (read == kResultOk)
        read = pad->ReadPadSettings();  // what the pad holds, as the program mirrors it
    if (read != kResultOk) {
        std::fprintf(err, "r730ctl: mousepad %s: cannot read the mouse pad: %s (result %d)\n",
                     action.c_str(), ResultText(read, "mouse pad").c_str(), read);
        return 1;
    }
    StatusBytes status{};
    // Its result is not checked, so a failed status read does not stop the command.
    pad->ReadPadStatus(status);
    if (action == "show") {
        const MousePadSnapshot p = TakeMousePadSnapshot(*pad);
        if (json)
            PrintJson(out, LightJson(p));
        else
            PrintLight(out, p);
        return 0;
    }
    // saved is the result of restoring the defaults in the profile, and sent is the write of the
    // settings to the pad. c.ok() combines both for the exit code.
    DeviceCommit c;
    c.saved = pad->RestorePadDefaults();
    c.sent = pad->WritePadSettings(0);
    const MousePadSnapshot p = TakeMousePadSnapshot(*pad);
    if (json) {
        Json::Value v = KeyboardCommitJson(c);
        v["settings"] = LightJson(p);
        PrintJson(out, v);
    } else {
        std::fprintf(out, "default profile restored:\n");
        PrintLight(out, p);
    }
    if (c.ok())
        return 0;
    // saved is shown as a system error text from strerror here.
    const std::string profile =
        c.saved == 0 ? "the profile was saved"
                     : "the profile was NOT saved (" + std::string(std::strerror(c.saved)) + ")";
    std::fprintf(err, "r730ctl: mousepad defaults: %s; %s (result %d)\n", profile.c_str(),
                 ResultText(c.sent, "mouse pad").c_str(), c.sent);
    return 1;
}
