/*
 * Runs the `light` command for one device kind: shows or edits the lighting state, lists effects,
 * edits per-LED overlays and manages user-defined custom effects. RunLightCommand first checks an
 * edit against a LightEditor holding 256 unnamed effects and parses any overlay, so wrong use
 * returns 2 before any lock or device. Then it locks the kind's folder, scans, opens and reads the
 * device, loads the editor data and dispatches on the first word. Edits go through a LightEditor
 * loaded with the device's state and are applied with ApplyLightInfo or ApplyOverlayList. Status
 * turns their DeviceCommit into exit code 0 or 1 with a message, and Custom handles the
 * effect-library subcommands.
 */
#include "cli/light_command.h"

#include <json/json.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cli/discovery_session.h"
#include "cli/locked_folder.h"
#include "cli/result_text.h"
#include "devices/custom_effect_apply.h"
#include "devices/device_kind.h"
#include "devices/light_apply.h"
#include "devices/light_editor.h"
#include "devices/zentrel_usb_device.h"
#include "link/result_codes.h"
#include "profiles/basic_profile_data.h"
#include "profiles/custom_effect_library.h"

namespace {

// The arguments with every --json removed, wherever it appeared.
struct Words {
    std::vector<std::string> w;
    bool json = false;
};

// Digits only, with no sign, and at most 9 of them so atoi cannot overflow an int. "007" gives 7;
// "", "-1" and "+1" fail.
bool ParseInt(const std::string& s, int lo, int hi, int& v) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    v = std::atoi(s.c_str());
    return v >= lo && v <= hi;
}

// An optional '#' followed by exactly six hex digits; alpha is always forced to 0xFF. "#ff8000"
// gives 0xFFFF8000, while "fff" or "#ff80001" fail.
bool ParseColour(const std::string& s, uint32_t& argb) {
    const std::string hex = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    argb = 0xFF000000u | static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    return true;
}

// Only the low byte of each channel is kept. Eight bytes hold '#', six digits and the terminator.
std::string ColourOf(int r, int g, int b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r & 0xFF, g & 0xFF, b & 0xFF);
    return text;
}

// effect_name is empty when the index is beyond the name list. A nonzero fx reads as "left".
Json::Value LightJson(const LightInfo& l, const std::vector<std::string>& names) {
    Json::Value v(Json::objectValue);
    v["effect"] = l.selectItem;
    v["effect_name"] = l.selectItem < names.size() ? names[l.selectItem] : "";
    v["brightness"] = l.light;
    v["speed"] = l.speed;
    v["colour"] = ColourOf(l.red, l.green, l.blue);
    v["colourful"] = l.multiColor != 0;
    v["direction"] = l.fx ? "left" : "right";
    return v;
}

void PrintLight(std::FILE* out, const LightInfo& l, const std::vector<std::string>& names) {
    const std::string name = l.selectItem < names.size() ? " (" + names[l.selectItem] + ")" : "";
    std::fprintf(out,
                 "effect:      %d%s\nbrightness:  %d\nspeed:       %d\ncolour:      %s\n"
                 "colourful:   %s\ndirection:   %s\n",
                 l.selectItem, name.c_str(), l.light, l.speed,
                 ColourOf(l.red, l.green, l.blue).c_str(), l.multiColor ? "on" : "off",
                 l.fx ? "left" : "right");
}

// c.saved is treated as an errno value, where 0 means saved. The message reports both the profile
// and the device's answer, and the exit code is 1.
int Status(const char* kind, const std::string& what, const DeviceCommit& c, std::FILE* err) {
    if (c.ok())
        return 0;
    const std::string profile =
        c.saved == 0 ? "the profile was saved"
                     : "the profile was NOT saved (" + std::string(std::strerror(c.saved)) + ")";
    std::fprintf(err, "r730ctl: %s light %s: %s; %s (result %d)\n", kind, what.c_str(),
                 profile.c_str(), ResultText(c.sent, kind).c_str(), c.sent);
    return 1;
}

// Wrong use always means exit code 2.
int Usage(std::FILE* err, const std::string& text) {
    std::fprintf(err, "r730ctl: light: %s\n", text.c_str());
    return 2;
}

// An edit of the light state through the panel's model; false: wrong use.
bool EditLight(LightEditor& e, const std::vector<std::string>& w, std::string& error) {
    const std::string& verb = w[0];
    int v = 0;
    // The value count is checked before the verb, so an unknown verb with three words reports
    // "takes one value".
    if (w.size() != 2) {
        error = verb + " takes one value";
        return false;
    }
    if (verb == "effect") {
        // The range in the message follows the editor's own list; with 256 names it reads "0-255".
        if (!ParseInt(w[1], 0, 255, v) || !e.SelectEffect(v))
            error = "effect INDEX: 0-" + std::to_string(e.EffectNames().size() - 1);
    } else if (verb == "brightness" || verb == "speed") {
        if (!ParseInt(w[1], 0, kLightLevelMax, v))
            error = verb + " N: 0-4";
        else if (verb == "brightness")
            e.SetBrightness(v);
        else
            e.SetSpeed(v);
    } else if (verb == "colour" || verb == "color") {
        uint32_t argb = 0;
        if (!ParseColour(w[1], argb))
            error = "colour #rrggbb";
        else
            e.PickColour(argb);
    } else if (verb == "colourful") {
        if (w[1] != "on" && w[1] != "off")
            error = "colourful on|off";
        else
            e.SetMultiColour(w[1] == "on");
    } else if (verb == "direction") {
        if (w[1] != "left" && w[1] != "right")
            error = "direction left|right";
        else
            e.SetDirectionLeft(w[1] == "left");
    } else {
        error = "unknown subcommand '" + verb + "'";
    }
    // Success means no branch set an error, so error must be empty on entry.
    return error.empty();
}

bool ParseOverlayMode(const std::string& s, uint8_t& mode) {
    const std::pair<const char*, uint8_t> modes[] = {
        {"breathing", kOverlayBreathing}, {"static", kOverlayStatic}, {"flash", kOverlayFlash},
        {"spectrum", kOverlaySpectrum},   {"off", kOverlayOff},       {"none", kOverlayNone}};
    for (const auto& [name, m] : modes)
        if (s == name) {
            mode = m;
            return true;
        }
    return false;
}

// "led I[,I…] MODE [brightness N] [speed N] [colour #rrggbb] [colourful on|off]"
bool ParseOverlay(const std::vector<std::string>& w, std::vector<size_t>& leds, LightListItem& item,
                  std::string& error) {
    // The least valid form is "led", a list and a mode.
    if (w.size() < 3) {
        error = "led INDEX[,INDEX...] breathing|static|spectrum|flash|off|none [options]";
        return false;
    }
    // Comma-separated indices, each 0-169. "3,,4" and ",3" fail on the empty part, while getline
    // drops a trailing comma, so "3," is accepted. The kind's real LED count is checked later.
    std::stringstream list(w[1]);
    for (std::string part; std::getline(list, part, ',');) {
        int v = 0;
        if (!ParseInt(part, 0, 169, v)) {
            error = "led INDEX: 0-169";
            return false;
        }
        leds.push_back(static_cast<size_t>(v));
    }
    if (!ParseOverlayMode(w[2], item.mode)) {
        error = "led mode: breathing, static, spectrum, flash, off or none";
        return false;
    }
    // Defaults when no option is given: full brightness, speed 2, white.
    item.brightness = kLightLevelMax;
    item.speed = 2;
    item.red = item.green = item.blue = 255;
    // i + 1 < w.size() + 1 is the same as i < w.size(). Options come in name/value pairs, and a
    // name left without a value is caught inside the loop. A repeated option takes its last value.
    for (size_t i = 3; i + 1 < w.size() + 1; i += 2) {
        if (i + 1 >= w.size()) {
            error = "led: '" + w[i] + "' takes a value";
            return false;
        }
        int v = 0;
        uint32_t argb = 0;
        if ((w[i] == "brightness" || w[i] == "speed") && ParseInt(w[i + 1], 0, 4, v))
            (w[i] == "brightness" ? item.brightness : item.speed) = static_cast<uint8_t>(v);
        else if ((w[i] == "colour" || w[i] == "color") && ParseColour(w[i + 1], argb)) {
            item.red = static_cast<uint8_t>(argb >> 16);
            item.green = static_cast<uint8_t>(argb >> 8);
            item.blue = static_cast<uint8_t>(argb);
        } else if (w[i] == "colourful" && (w[i + 1] == "on" || w[i + 1] == "off"))
            item.multiColor = w[i + 1] == "on" ? 1 : 0;
        else {
            error = "led: brightness 0-4, speed 0-4, colour #rrggbb, colourful on|off";
            return false;
        }
    }
    return true;
}

// STEP: MODE,BRIGHTNESS,SPEED,DIRECTION,#rrggbb|multi,TIME_MS
bool ParseStep(const std::string& text, EffectStep& s) {
    // Exactly six comma fields, e.g. "static,4,2,0,#00ff00,500".
    std::vector<std::string> f;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        f.push_back(part);
    if (f.size() != 6)
        return false;
    // A mode name sets the number stored in the step; StepModeName maps these numbers back.
    const std::pair<const char*, uint8_t> modes[] = {
        {"breathing", 0}, {"static", 1}, {"flash", 2}, {"wave", 4}, {"cycle", 5}};
    bool known = false;
    for (const auto& [name, m] : modes)
        if (f[0] == name) {
            s.mode = m;
            known = true;
        }
    int b = 0, sp = 0, d = 0, t = 0;
    uint32_t argb = 0;
    // Direction is 0 or 1, and the time runs from 1 ms to 3600000 ms (one hour).
    if (!known || !ParseInt(f[1], 0, 4, b) || !ParseInt(f[2], 0, 4, sp) ||
        !ParseInt(f[3], 0, 1, d) || !ParseInt(f[5], 1, 3600000, t))
        return false;
    // "multi" sets multiColor and leaves the RGB fields as they are.
    if (f[4] == "multi")
        s.multiColor = 1;
    else if (ParseColour(f[4], argb)) {
        s.red = static_cast<uint8_t>(argb >> 16);
        s.green = static_cast<uint8_t>(argb >> 8);
        s.blue = static_cast<uint8_t>(argb);
    } else
        return false;
    s.brightness = static_cast<uint8_t>(b);
    s.speed = static_cast<uint8_t>(sp);
    s.direction = static_cast<uint8_t>(d);
    s.time = t;
    return true;
}

// Together with ParseStep's format, `steps INDEX show` prints lines that `steps INDEX STEP...`
// accepts again for the five named modes.
const char* StepModeName(uint8_t m) {
    switch (m) {
        case 0:
            return "breathing";
        case 1:
            return "static";
        case 2:
            return "flash";
        case 4:
            return "wave";
        case 5:
            return "cycle";
        default:
            return "other";
    }
}

// w[0] is "custom" and w[1] the verb, which defaults to list. The library path and the device's
// row pick out this device's effects.
int Custom(const char* kind, CZentrelUSBDevice& d, const Words& a, std::FILE* out, std::FILE* err) {
    const std::vector<std::string>& w = a.w;
    CBasicProfiledata* profile = d.ProfileData();
    const std::string library = profile->GetLibraryPath();
    const int row = d.GetLibraryRow();
    const std::string verb = w.size() > 1 ? w[1] : "list";
    int index = 0;
    // Re-reads the library to count the effects on each call and leaves the parsed number in
    // index. It succeeds only when the word at `at` is an existing effect's index.
    auto needIndex = [&](size_t at) {
        const auto count = ReadCustomEffects(library, row).size();
        return w.size() > at && ParseInt(w[at], 0, 100000, index) &&
               static_cast<size_t>(index) < count;
    };
    int r = 0;
    if (verb == "list") {
        Json::Value list(Json::arrayValue);
        const auto entries = ReadCustomEffects(library, row);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (a.json) {
                Json::Value e(Json::objectValue);
                e["index"] = static_cast<Json::UInt>(i);
                e["name"] = entries[i].name;
                e["id"] = entries[i].guid;
                list.append(e);
            } else {
                std::fprintf(out, "%zu  %s  (%s)\n", i, entries[i].name.c_str(),
                             entries[i].guid.c_str());
            }
        }
        if (a.json)
            PrintJson(out, list);
        return 0;
    }
    // Only "new NAME" is accepted; on success the new effect's id is printed.
    if (verb == "new" && w.size() == 3) {
        const CustomEffectChange c = CreateDeviceCustomEffect(d, w[2]);
        r = c.result;
        if (r == 0)
            std::fprintf(out, "created %s (%s)\n", w[2].c_str(), c.guid.c_str());
    } else if (verb == "rename" && w.size() == 4 && needIndex(2)) {
        r = RenameDeviceCustomEffect(d, index, w[3]).result;
    } else if (verb == "select" && w.size() == 3 && needIndex(2)) {
        const CustomEffectChange c = PlayDeviceCustomEffect(d, index);
        r = c.result;
        // Playing also applies the effect to the device, so its commit decides the exit code.
        if (r == 0)
            return Status(kind, "custom select", c.commit, err);
    } else if (verb == "delete" && w.size() == 3 && needIndex(2)) {
        const CustomEffectChange c = DeleteDeviceCustomEffect(d, index);
        r = c.result;
        // The commit is checked only when the deletion was applied to the device; otherwise r
        // alone decides.
        if (r == 0 && c.applied && !c.commit.ok())
            return Status(kind, "custom delete", c.commit, err);
    } else if (verb == "steps" && needIndex(2)) {
        // "steps INDEX" with nothing after it also shows the steps.
        if (w.size() == 3 || (w.size() == 4 && w[3] == "show")) {
            int read = 0;
            const auto steps =
                ReadCustomEffectSteps(library, row, static_cast<size_t>(index), &read);
            Json::Value list(Json::arrayValue);
            for (const EffectStep& s : steps) {
                const std::string colour =
                    s.multiColor ? "multi" : ColourOf(s.red, s.green, s.blue);
                if (!a.json) {
                    std::fprintf(out, "%s,%d,%d,%d,%s,%d\n", StepModeName(s.mode), s.brightness,
                                 s.speed, s.direction, colour.c_str(), s.time);
                    continue;
                }
                Json::Value v(Json::objectValue);
                v["mode"] = StepModeName(s.mode);
                v["brightness"] = s.brightness;
                v["speed"] = s.speed;
                v["direction"] = s.direction;
                v["colour"] = colour;
                v["time"] = s.time;
                list.append(v);
            }
            if (a.json)
                PrintJson(out, list);
            // The steps that were read still print before exit code 1 reports a failed read.
            return read == 0 ? 0 : 1;
        }
        // Every step is parsed before any is saved, so one bad step returns 2 and the effect stays
        // unchanged.
        std::vector<EffectStep> steps;
        for (size_t i = 3; i < w.size(); ++i) {
            EffectStep s;
            if (!ParseStep(w[i], s))
                return Usage(err, "step '" + w[i] +
                                      "': MODE,BRIGHTNESS,SPEED,DIRECTION,#rrggbb|multi,TIME_MS "
                                      "(MODE: breathing, static, flash, wave, cycle)");
            steps.push_back(s);
        }
        r = SaveDeviceCustomEffect(d, index, steps).result;
    } else {
        // Unknown verbs and wrong word counts both end here.
        return Usage(err,
                     "custom list | new NAME | rename INDEX NAME | select INDEX | delete INDEX | "
                     "steps INDEX [show | STEP...]");
    }
    if (r != 0) {
        const bool named = verb == "new" || verb == "rename";
        // For new and rename, EEXIST and EINVAL get their own wording; other codes use strerror.
        const std::string why = named && r == EEXIST ? "an effect of that name exists"
                                : named && r == EINVAL
                                    ? "a name is 1-64 bytes of text without control characters"
                                    : std::strerror(r);
        std::fprintf(err, "r730ctl: %s light custom %s: %s\n", kind, verb.c_str(), why.c_str());
        return 1;
    }
    return 0;
}

// Returns the first session device whose kind matches, or nullptr when none does.
CZentrelUSBDevice* FindDevice(const std::vector<SessionDevice>& devices, const char* kind) {
    for (const SessionDevice& d : devices)
        if (d.kind == kind)
            return d.device;
    return nullptr;
}

}  // namespace

int RunLightCommand(const char* kind, int argc, char** argv, int first, std::FILE* out,
                    std::FILE* err) {
    Words a;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            a.json = true;
        else
            a.w.emplace_back(argv[i]);
    }
    // A bare `light` means show.
    if (a.w.empty())
        a.w.emplace_back("show");
    const std::string verb = a.w[0];
    // An unknown kind returns 2 before any folder is locked.
    const DeviceKindRow* row = KindOfName(kind);
    if (!row)
        return Usage(err, std::string("unknown device '") + kind + "'");
    // Checked before any device is touched.
    LightEditor probe;
    // 256 unnamed effects let this check pass any effect index from 0 to 255. The index is checked
    // again against the device's real list once it is read.
    probe.SetEffectList(std::vector<std::string>(256), {});
    std::string error;
    std::vector<size_t> leds;
    LightListItem item;
    // Any other first word is an edit, so unknown verbs fail here with "unknown subcommand".
    const bool edit = verb != "show" && verb != "effects" && verb != "led" && verb != "custom";
    if (edit && !EditLight(probe, a.w, error))
        return Usage(err, error);
    // Only the exact form "led clear" skips parsing; "led clear" with more words is parsed, and
    // "clear" then fails as an index.
    if (verb == "led" && !(a.w.size() == 2 && a.w[1] == "clear") &&
        !ParseOverlay(a.w, leds, item, error))
        return Usage(err, error);
    // Every file the command changes, under the folder's lock for the whole command.
    const LockedFolder folder(row->FolderName(), std::string(kind) + " light " + verb, err, false);
    // The lock is needed for the whole command, so failing to take it ends the command with 1.
    if (!folder.Ok())
        return 1;
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    CZentrelUSBDevice* d = FindDevice(session.Devices(), kind);
    if (!d) {
        std::fprintf(err, "r730ctl: no %s found\n", kind);
        return 1;
    }
    if (!d->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the %s (permission?)\n", kind);
        return 1;
    }
    // The device is prepared and read before the editor data is taken from it.
    PrepareDevice(*d);
    d->ReadAll();
    // r730ctl's own device object draws no preview; the application's keeps its.
    if (!DevicesLentToThisThread())
        d->StopLightingThread();
    // Custom dereferences ProfileData, so a device without one stops here.
    if (!d->ProfileData()) {
        std::fprintf(err, "r730ctl: %s light: this device keeps no lighting settings here\n", kind);
        return 1;
    }
    // The real editor starts from the device's panel type, effect list and current light state.
    LightEditorData data = ReadLightEditorData(*d);
    LightEditor e;
    e.SetPanelType(data.panelType);
    e.SetEffectList(data.effectNames, data.visible);
    e.Show(data.light);
    if (verb == "show") {
        // A user-defined effect is named by its place in the library.
        const int played = PlayedCustomEffect(*d);
        // A played index outside the custom list is reported as a built-in effect.
        const bool user = played >= 0 && static_cast<size_t>(played) < data.customNames.size();
        if (a.json) {
            Json::Value v = LightJson(e.Light(), data.effectNames);
            v["user_effect"] = user ? played : -1;
            if (user)
                v["effect_name"] = data.customNames[static_cast<size_t>(played)];
            PrintJson(out, v);
        } else {
            PrintLight(out, e.Light(), data.effectNames);
            if (user)
                std::fprintf(out, "user effect: %d (%s)\n", played,
                             data.customNames[static_cast<size_t>(played)].c_str());
        }
        return 0;
    }
    if (verb == "effects") {
        Json::Value list(Json::arrayValue);
        for (size_t i = 0; i < data.effectNames.size(); ++i) {
            // The device mode is -1 when the mode list is shorter than the name list.
            const int mode = i < data.modes.size() ? data.modes[i] : -1;
            if (a.json) {
                Json::Value v(Json::objectValue);
                v["index"] = static_cast<Json::UInt>(i);
                v["name"] = data.effectNames[i];
                v["visible"] = static_cast<bool>(data.visible[i]);
                v["device_mode"] = mode;
                v["user_defined"] = false;
                list.append(v);
            } else {
                std::fprintf(out, "%2zu  %-24s mode %3d%s\n", i, data.effectNames[i].c_str(), mode,
                             data.visible[i] ? "" : "  (hidden)");
            }
        }
        // Custom effects are numbered from 0 again, so indices repeat between the two groups;
        // user_defined tells them apart.
        for (size_t i = 0; i < data.customNames.size(); ++i) {
            if (a.json) {
                Json::Value v(Json::objectValue);
                v["index"] = static_cast<Json::UInt>(i);
                v["name"] = data.customNames[i];
                v["visible"] = true;
                v["device_mode"] = -1;
                v["user_defined"] = true;
                list.append(v);
            } else {
                std::fprintf(out, "%2zu  %-24s user-defined\n", i, data.customNames[i].c_str());
            }
        }
        if (a.json)
            PrintJson(out, list);
        return 0;
    }
    if (verb == "custom")
        return Custom(kind, *d, a, out, err);
    if (verb == "led") {
        // Starts from the overlays already in the profile; "clear" empties the list before it is
        // applied.
        std::vector<LightListItem> list = data.overlays;
        if (a.w.size() == 2 && a.w[1] == "clear")
            list.clear();
        // Without a page the device draws no LEDs; the kind says how many it has.
        const size_t ledCount = static_cast<size_t>(row->LedCount());
        // A false result is reported as an index beyond the kind's LED count.
        if (!(a.w.size() == 2 && a.w[1] == "clear") && !SetOverlayItems(list, leds, item, ledCount))
            return Usage(err, "led INDEX: the " + std::string(kind) + " has " +
                                  std::to_string(ledCount) + " LEDs");
        // "clear" applies the empty list. The count line prints before Status decides the exit
        // code.
        const DeviceCommit c = ApplyOverlayList(*d, list);
        if (!a.json)
            std::fprintf(out, "%zu LED overlay items kept in the profile\n", list.size());
        return Status(kind, verb, c, err);
    }
    std::string why;
    // Runs the edit again on the loaded editor; the effect index is now checked against the
    // device's real list.
    if (!EditLight(e, a.w, why))
        return Usage(err, why);
    const DeviceCommit c = ApplyLightInfo(*d, e.Light());
    if (a.json) {
        // The JSON shows the device's state after applying, not the editor's. saved and sent are
        // booleans beside the raw result.
        Json::Value v = LightJson(d->LightState(), data.effectNames);
        v["saved"] = c.saved == 0;
        v["sent"] = c.sent == kResultOk;
        v["result"] = c.sent;
        PrintJson(out, v);
    } else {
        PrintLight(out, d->LightState(), data.effectNames);
    }
    return Status(kind, verb, c, err);
}
