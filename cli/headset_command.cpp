/*
 * Runs `headset`: ParseRequest checks the words, then RunHeadsetCommand locks the headset folder,
 * scans for the headset, opens and reads it, applies one sound edit through its HeadsetSound, and
 * prints the sound settings as text or JSON. For r730ctl's own device object it attaches an audio
 * back end for the read and the edit: the simulated chip for a virtual node, the sound card's
 * mixer otherwise. It detaches that back end before returning. For devices the application lends,
 * their audio and lighting are left as they are.
 */
#include "cli/headset_command.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "audio/linux_headset_audio.h"
#include "audio/sim_headset_audio.h"
#include "cli/discovery_session.h"
#include "cli/locked_folder.h"
#include "cli/result_text.h"
#include "devices/device_kind.h"
#include "devices/headset_snapshot.h"
#include "devices/zentrel_hs6533_device.h"
#include "link/result_codes.h"
#include "link/virtual_hid.h"
#include "profiles/text_helpers.h"

namespace {

constexpr int kBandGainLimit = 20;  // the band sliders' range, ± dB

struct Request {
    std::string action;  // show, eq, eq-user, band, mic, monitor, voice
    std::string value;   // the number or on/off
    // The band as typed, 1 to 10; Apply turns it into a 0-based index.
    int band = 0;
    bool json = false;
};

bool ParseInt(const std::string& text, int low, int high, int& out) {
    // At most four characters, an optional leading '-', then only digits, so std::stoi cannot
    // throw or overflow: "-20" gives -20, while "+5", "1.5" and "-" fail. The range is checked
    // after conversion.
    if (text.empty() || text.size() > 4)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    out = std::stoi(text);
    return out >= low && out <= high;
}

const char* AudioResultText(int r) {
    switch (r) {
        case kAudioOk:
            return "done";
        case kAudioNotAvailable:
            return "not available";
        default:
            return "failed";
    }
}

Json::Value SoundJson(const HeadsetSnapshot& h) {
    const HeadsetSoundState& s = h.sound;
    Json::Value v(Json::objectValue);
    v["eq_type"] = s.system.eqType;
    Json::Value bands(Json::arrayValue);
    for (int b : s.bands)
        bands.append(b);
    v["bands"] = bands;
    Json::Value names(Json::arrayValue);
    for (const std::wstring& n : s.customNames)
        names.append(WideToUtf8(n));
    v["user_equalisers"] = names;
    // 1-based with 0 for none, the same numbering eq-user takes; a customSelection of -1 gives 0.
    v["user_equaliser"] = s.customSelection >= 0 ? s.customSelection + 1 : 0;
    v["mic_on"] = s.system.micInSelect != 0;
    v["mic_level"] = s.system.micInValue;
    v["mic_db"] = s.micDbText;
    v["monitor_on"] = s.system.micMonitorSelect != 0;
    v["monitor_level"] = s.system.micMonitorValue;
    v["monitor_db"] = s.monitorDbText;
    v["voice_on"] = s.system.magicEnable != 0;
    v["voice"] = s.system.magicType;
    Json::Value why(Json::objectValue);
    why["mic"] = s.whyMic;
    why["monitor"] = s.whyMonitor;
    why["eq"] = s.whyEq;
    why["voice"] = s.whyVoice;
    v["unavailable"] = why;
    v["active_profile"] = h.activeProfile;
    return v;
}

void PrintSound(std::FILE* out, const HeadsetSnapshot& h) {
    const HeadsetSoundState& s = h.sound;
    // An empty reason id adds nothing; otherwise the id is appended in brackets to the line it
    // explains.
    auto why = [](const std::string& id) { return id.empty() ? std::string() : "  [" + id + "]"; };
    std::fprintf(out, "headset, profile %d on the headset\n", h.activeProfile);
    std::fprintf(out, "equaliser:           %s%d%s\n",
                 s.system.eqType == kEqTypeUser ? "user, type " : "preset ", s.system.eqType,
                 why(s.whyEq).c_str());
    std::fprintf(out, "bands:              ");
    for (int b : s.bands)
        std::fprintf(out, " %d", b);
    std::fprintf(out, "\n");
    for (size_t i = 0; i < s.customNames.size(); ++i)
        std::fprintf(out, "user equaliser %2zu:   %s%s\n", i + 1,
                     WideToUtf8(s.customNames[i]).c_str(),
                     static_cast<int>(i) == s.customSelection ? " (selected)" : "");
    std::fprintf(out, "microphone:          %s, level %d%s%s\n",
                 s.system.micInSelect ? "on" : "off", s.system.micInValue,
                 s.micDbText.empty() ? "" : (", " + s.micDbText + " dB").c_str(),
                 why(s.whyMic).c_str());
    std::fprintf(out, "monitoring:          %s, level %d%s%s\n",
                 s.system.micMonitorSelect ? "on" : "off", s.system.micMonitorValue,
                 s.monitorDbText.empty() ? "" : (", " + s.monitorDbText + " dB").c_str(),
                 why(s.whyMonitor).c_str());
    std::fprintf(out, "voice changer:       %s, voice %d%s\n", s.system.magicEnable ? "on" : "off",
                 s.system.magicType, why(s.whyVoice).c_str());
}

// Also hands back the headset's command path, which RunHeadsetCommand uses to tell a simulated
// headset from a real one; `path` is written only when a headset entry is found.
CZentrelHS6533Device* FindHeadset(const std::vector<SessionDevice>& devices, std::string* path) {
    for (const SessionDevice& d : devices)
        if (d.kind == "headset") {
            *path = d.commandPath;
            return dynamic_cast<CZentrelHS6533Device*>(d.device);
        }
    return nullptr;
}

// Parses the words after "headset"; false after a message.
bool ParseRequest(int argc, char** argv, int first, Request& r, std::FILE* err) {
    std::vector<std::string> words;
    // --json may stand anywhere after "headset"; the other words keep their order.
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            r.json = true;
        else
            words.emplace_back(argv[i]);
    }
    if (words.empty()) {
        std::fprintf(err, "r730ctl: headset: say show, eq, eq-user, band, mic, monitor or voice\n");
        return false;
    }
    r.action = words[0];
    // show takes no value, band takes a number and a gain, and every other action takes one value;
    // "band 3 -6" is three words.
    const size_t want = r.action == "show" ? 1 : r.action == "band" ? 3 : 2;
    static const char* const kActions[] = {"show", "eq",      "eq-user", "band",
                                           "mic",  "monitor", "voice"};
    bool known = false;
    for (const char* a : kActions)
        known = known || r.action == a;
    // An unknown action and a wrong word count get the same message.
    if (!known || words.size() != want) {
        std::fprintf(err, "r730ctl: headset: wrong use of '%s' (see r730ctl --help)\n",
                     r.action.c_str());
        return false;
    }
    if (r.action == "band") {
        if (!ParseInt(words[1], 1, 10, r.band)) {
            std::fprintf(err, "r730ctl: headset band: the band is 1-10\n");
            return false;
        }
        r.value = words[2];
    } else if (want == 2) {
        r.value = words[1];
    }
    return true;
}

// Applies the edit; returns the exit code (0, 1 failed, 2 wrong value).
int Apply(HeadsetSound& sound, const Request& r, std::FILE* err) {
    // Actions that need no device call leave result at kAudioOk, so they return 0.
    int n = 0;
    int result = kAudioOk;
    const std::string& v = r.value;
    if (r.action == "show")
        return 0;
    if (r.action == "eq") {
        if (!ParseInt(v, 1, kEqPresetCount, n)) {
            std::fprintf(err, "r730ctl: headset eq: the preset is 1-12\n");
            return 2;
        }
        result = sound.SelectEqType(n);
    } else if (r.action == "eq-user") {
        // The count of user equalisers comes from the state just read; 99 only bounds the parse.
        // With three user equalisers, "eq-user 4" is refused as wrong use.
        const int count = static_cast<int>(sound.State().customNames.size());
        if (!ParseInt(v, 1, 99, n) || n > count) {
            std::fprintf(err, "r730ctl: headset eq-user: there are %d user equalisers\n", count);
            return 2;
        }
        // The user type is selected first, then the entry by its 0-based index; only
        // SelectCustomEq's result decides the outcome.
        sound.SelectEqType(kEqTypeUser);
        result = sound.SelectCustomEq(n - 1);
    } else if (r.action == "band") {
        if (!ParseInt(v, -kBandGainLimit, kBandGainLimit, n)) {
            std::fprintf(err, "r730ctl: headset band: the gain is -%d to %d\n", kBandGainLimit,
                         kBandGainLimit);
            return 2;
        }
        result = sound.MoveBand(r.band - 1, n);
    } else if (r.action == "mic" || r.action == "monitor") {
        const bool mic = r.action == "mic";
        if (v == "on" || v == "off") {
            // A toggle is sent only when the current state differs from the request: muted with
            // "on" wanted toggles, while unmuted with "on" does nothing and returns 0.
            const bool muted = mic ? sound.State().micMuted : sound.State().monitorMuted;
            if (muted == (v == "on"))
                result = mic ? sound.ToggleMic() : sound.ToggleMonitor();
        } else if (ParseInt(v, 0, 100, n)) {
            result = mic ? sound.SetMicLevel(n) : sound.SetMonitorLevel(n);
        } else {
            std::fprintf(err, "r730ctl: headset %s: say on, off or a level 0-100\n",
                         r.action.c_str());
            return 2;
        }
    } else if (r.action == "voice") {
        if (v == "on" || v == "off") {
            // As for the microphone, the voice changer is toggled only when its enable flag
            // differs from the requested state.
            if ((sound.State().system.magicEnable != 0) != (v == "on"))
                result = sound.ToggleMagic();
        } else if (ParseInt(v, 1, kVoiceCount, n)) {
            result = sound.SelectVoice(n);
        } else {
            std::fprintf(err, "r730ctl: headset voice: say on, off or a voice 1-4\n");
            return 2;
        }
    }
    if (result != kAudioOk) {
        // The profile keeps the choice; the sound layer did not take it.
        std::fprintf(err, "r730ctl: headset %s: the sound setting was %s\n", r.action.c_str(),
                     AudioResultText(result));
        return 1;
    }
    return 0;
}

}  // namespace

int RunHeadsetCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    Request r;
    if (!ParseRequest(argc, argv, first, r, err))
        return 2;
    // The lock covers the whole command, from the read through to the edit of the profile.
    const LockedFolder folder("HD", "headset " + r.action, err);
    if (!folder.Ok())
        return 1;
    DiscoverySession session;
    if (!session.ScanOrReport(err))
        return 1;
    std::string path;
    CZentrelHS6533Device* headset = FindHeadset(session.Devices(), &path);
    if (!headset) {
        std::fprintf(err, "r730ctl: no headset found\n");
        return 1;
    }
    if (!headset->CommandLink().Opened()) {
        std::fprintf(err, "r730ctl: cannot open the headset (permission?)\n");
        return 1;
    }
    // A simulated headset has a simulated chip; a real one the sound card's
    // mixer. The application's own headset keeps the sound it already has.
    const bool lent = DevicesLentToThisThread();
    std::unique_ptr<HeadsetAudio> audio;
    if (!lent) {
        if (path.find(kVirtualNodePrefix) != std::string::npos)
            audio = std::make_unique<SimHeadsetAudio>();
        else
            audio = std::make_unique<LinuxHeadsetAudio>();
        headset->SetAudio(audio.get());
    }
    PrepareDevice(*headset);
    const int read = headset->ReadHeadset();
    // The lighting thread started by the read is stopped only for r730ctl's own object.
    if (!lent)
        headset->StopLightingThread();
    if (read != kResultOk) {
        std::fprintf(err, "r730ctl: headset %s: cannot read the headset: %s (result %d)\n",
                     r.action.c_str(), ResultText(read, "headset").c_str(), read);
        if (!lent)
            headset->SetAudio(nullptr);
        return 1;
    }
    // Audio starts only after a successful read, just before the edit.
    if (!lent)
        headset->StartAudio();
    const int code = Apply(headset->Sound(), r, err);
    // The snapshot is taken while the back end is still attached, so it shows the state after the
    // edit.
    const HeadsetSnapshot h = TakeHeadsetSnapshot(*headset);
    if (!lent)
        headset->SetAudio(nullptr);
    // A wrong value prints nothing more; a failed sound setting (code 1) still prints the settings
    // and then returns 1.
    if (code == 2)
        return 2;
    if (r.json)
        PrintJson(out, SoundJson(h));
    else
        PrintSound(out, h);
    return code;
}
