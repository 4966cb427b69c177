/*
 * Keeps the headset's sound settings in step between the audio layer and the profile. SetAudio
 * picks the layer and falls back to none_, so audio_ is never null. StartAudio initialises the
 * layer, chooses render and capture endpoints, reads their feature lists, probes properties and
 * reads the live levels. Each setter sends its change to the layer, mirrors it into state_.system,
 * and then stores and saves the profile. LoadFromProfile refills state_ from the profile, and once
 * started it rereads the live values.
 */
#include "devices/headset_sound.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "link/debug_trace.h"
#include "profiles/text_helpers.h"

namespace {

// Row i holds preset type i + 1, one gain in dB per band, band 1 first.
constexpr std::array<std::array<int, kEqBandCount>, kEqPresetCount> kPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// Microphone properties are read and set with extra -1; monitoring properties are read and set
// with 0, while 1 is used only for the dB text shown after a monitoring level change.
constexpr int32_t kExtraMic = -1;
constexpr int32_t kExtraMonitorRead = 0;
constexpr int32_t kExtraMonitorShown = 1;
// A feature list needs at least seven items because item 6 is read.
constexpr size_t kFeatureItems = 7;

std::string BandName(int band) {
    // Band 0 is "EQ_Slider1" and band 9 is "EQ_Slider10".
    return "EQ_Slider" + std::to_string(band + 1);
}

std::string FractionText(int level) {
    char text[32];
    // Worked example: level 55 gives "0.55" and level 100 gives "1.00".
    std::snprintf(text, sizeof text, "%.2f", static_cast<float>(level) / 100.0f);
    return text;
}

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // Text with no leading number fails, "3abc" reads as 3, and infinities and NaN are rejected.
    return end != text.c_str() && std::isfinite(out);
}

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // Strings of different lengths never match; otherwise each character is compared after
    // towlower.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // Using <= keeps empty items: "a,,b," splits into "a", "", "b", "", and empty text gives one
    // empty item.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        items.push_back(text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

}  // namespace

std::vector<int> EqPresetBands(int type) {
    // Any type outside 1 to kEqPresetCount gives an empty list, which SelectEqType treats as no
    // change.
    if (type < 1 || type > kEqPresetCount)
        return {};
    const auto& row = kPresets[static_cast<size_t>(type - 1)];
    return {row.begin(), row.end()};
}

int ChooseRenderEndpoint(const std::vector<AudioEndpoint>& endpoints) {
    // The kind is the outer loop, so any active speakers beat an earlier active headset; for
    // [active headphones, active speakers] the result is 1.
    for (int32_t kind :
         {kEndpointSpeakers, kEndpointHeadset, kEndpointDigital, kEndpointHeadphones})
        for (size_t i = 0; i < endpoints.size(); ++i)
            if (endpoints[i].Kind() == kind && endpoints[i].State() == kEndpointActive)
                return static_cast<int>(i);
    return -1;
}

int ChooseCaptureEndpoint(const std::vector<AudioEndpoint>& endpoints) {
    // The first microphone is taken whether or not it is active.
    for (size_t i = 0; i < endpoints.size(); ++i)
        if (endpoints[i].Kind() == kEndpointMicrophone)
            return static_cast<int>(i);
    return -1;
}

void HeadsetSound::SetAudio(HeadsetAudio* audio) {
    // started is reset so that LoadFromProfile does not read the new layer until StartAudio has
    // run.
    audio_ = audio ? audio : &none_;
    state_.started = false;
    UpdateAvailability();
}

void HeadsetSound::UpdateAvailability() {
    state_.whyMic = audio_->Why(AudioPart::Microphone);
    state_.whyMonitor = audio_->Why(AudioPart::Monitoring);
    state_.whyEq = audio_->Why(AudioPart::Equaliser);
    state_.whyVoice = audio_->Why(AudioPart::VoiceChanger);
}

int HeadsetSound::Get(const AudioEndpoint& e, const char* name, std::string& value,
                      std::vector<int32_t> extra) {
    // The value is cleared so that a failing call leaves no earlier text behind.
    value.clear();
    return audio_->GetProperty(e, name, value, extra);
}

int HeadsetSound::Set(const AudioEndpoint& e, const std::string& name, const std::string& value,
                      std::vector<int32_t> extra) {
    return audio_->SetProperty(e, name, value, extra);
}

void HeadsetSound::LoadFromProfile() {
    state_.system = profile_.GetHeadsetSystem();
    state_.customNames = profile_.GetCustomEqNames();
    const int type = state_.system.eqType;
    const int selected = state_.system.customEqSelectIndex;
    const bool selectionValid =
        selected >= 0 && static_cast<size_t>(selected) < state_.customNames.size();
    // A stored selection that does not index a known name becomes -1.
    state_.customSelection = selectionValid ? selected : -1;
    state_.customPanel = type == kEqTypeUser;
    if (type == kEqTypeUser)
        state_.bands = selectionValid ? profile_.GetCustomEqValues(selected)
                                      : std::vector<int>(kEqBandCount, 0);
    else
        state_.bands = profile_.GetEqValues(type);
    // Pads a short list of bands with zeros and trims a long one, so later band indexing stays in
    // range.
    state_.bands.resize(kEqBandCount, 0);
    state_.micMuted = state_.system.micInSelect == 0;
    state_.monitorMuted = state_.system.micMonitorSelect == 0;
    // The microphone, monitoring and voice are what the sound system has now
    // (another program may have changed them), not what the profile last saw.
    if (state_.started)
        ReadState();
}

void HeadsetSound::StoreRecord() {
    profile_.SetHeadsetSystem(state_.system);
}

int HeadsetSound::StartAudio() {
    state_.message.clear();
    const int init = audio_->Init();
    // A failed Init is recorded but startup goes on; its result is what StartAudio returns.
    if (init != 0) {
        state_.message = "ConfLibInit called failed!";
        DebugTrace(state_.message);
    }
    audio_->CreateDeviceList();
    UpdateAvailability();  // what the new list offers
    state_.started = true;
    const int renderCount = audio_->GetDeviceCount(AudioFlow::Render);
    // With no render endpoints the method returns before the capture endpoints, the probing and
    // the reads, and the stored endpoints keep their earlier values.
    if (renderCount <= 0)
        return init;
    std::vector<AudioEndpoint> list;
    for (int i = 0; i < renderCount; ++i) {
        AudioEndpoint e;
        if (audio_->GetDeviceById(AudioFlow::Render, i, e))
            list.push_back(e);
    }
    const int render = ChooseRenderEndpoint(list);
    // When nothing matches, the endpoint is empty with Kind 0, so its feature read below is
    // skipped.
    state_.render = render >= 0 ? list[static_cast<size_t>(render)] : AudioEndpoint{};
    list.clear();
    const int captureCount = audio_->GetDeviceCount(AudioFlow::Capture);
    for (int i = 0; i < captureCount; ++i) {
        AudioEndpoint e;
        if (audio_->GetDeviceById(AudioFlow::Capture, i, e))
            list.push_back(e);
    }
    const int capture = ChooseCaptureEndpoint(list);
    state_.capture = capture >= 0 ? list[static_cast<size_t>(capture)] : AudioEndpoint{};
    // Features are read into the stored endpoints themselves, and ReadState tests them afterwards.
    if (state_.capture.Kind() >= 1)
        ReadFeatures(state_.capture);
    if (state_.render.Kind() >= 1)
        ReadFeatures(state_.render);
    Probe();
    ReadState();
    return init;
}

void HeadsetSound::ReadFeatures(AudioEndpoint& e) {
    std::string text;
    if (Get(e, "GetSupportFeature", text) != kAudioOk)
        return;
    const std::vector<std::string> items = SplitCommas(text);
    if (items.size() < kFeatureItems) {
        state_.message = "UpdateAPOAvailable failed!";
        DebugTrace(state_.message);
        return;
    }
    // Items 0, 4 and 6 fill features 0-2; "3,0,0,0,5,0,8" gives {3, 5, 8}, and an item that is not
    // a number gives 0.
    const size_t picks[3] = {0, 4, 6};
    for (size_t i = 0; i < 3; ++i) {
        double v = 0;
        e.features[i] = ParseNumber(items[picks[i]], v) ? static_cast<int32_t>(v) : 0;
    }
}

void HeadsetSound::Probe() {
    struct Probed {
        bool render;
        const char* name;
        std::vector<int32_t> extra;
    };
    const Probed probed[] = {
        {false, "VolumeControl", {kExtraMic}},
        {false, "AAVolumeControl", {kExtraMonitorRead}},
        {true, "Enable_RFX_GFX", {}},
        {true, "RFX_ENVIRONMENT", {}},
        {true, "RFX_ROOMSIZE", {}},
        {true, "VirtualSurroundEffectControl", {4, -1, 0}},
        {false, "Enable_ENC_LFX", {}},
    };
    std::string value;
    // A property the layer does not have is left alone; one whose read fails
    // gets its default.
    auto probe = [&](const AudioEndpoint& e, const std::string& name,
                     const std::vector<int32_t>& extra) {
        // Only a failed read resets the property to "0"; a property that is not available is left
        // alone.
        if (audio_->GetProperty(e, name, value, extra) == kAudioFailed)
            Set(e, name, "0", extra);
    };
    for (const Probed& p : probed)
        probe(p.render ? state_.render : state_.capture, p.name, p.extra);
    // All equaliser bands are probed on the render endpoint.
    for (int band = 0; band < kEqBandCount; ++band)
        probe(state_.render, BandName(band), {});
}

std::optional<DbRange> HeadsetSound::ReadRange(const char* maxName, const char* minName,
                                               const char* stepName) {
    std::string text;
    DbRange r;
    // The maximum is required; a missing minimum or step keeps DbRange's own value.
    if (Get(state_.capture, maxName, text) != kAudioOk || !ParseNumber(text, r.maxDb))
        return std::nullopt;
    if (Get(state_.capture, minName, text) == kAudioOk)
        ParseNumber(text, r.minDb);
    if (Get(state_.capture, stepName, text) == kAudioOk)
        ParseNumber(text, r.stepDb);
    return r;
}

std::string HeadsetSound::DbText(const char* name, int32_t extra) {
    std::string text;
    double db = 0;
    if (Get(state_.capture, name, text, {extra}) != kAudioOk || !ParseNumber(text, db))
        return {};
    char shown[32];
    // The dB value is shown with two decimals; any failure gives empty text.
    std::snprintf(shown, sizeof shown, "%.2f", db);
    return shown;
}

void HeadsetSound::ReadState() {
    std::string text;
    double v = 0;
    state_.micRange = ReadRange("GetMaxVol", "GetMinVol", "GetVolStep");
    if (Get(state_.capture, "VolumeScalarControl", text, {kExtraMic}) == kAudioOk &&
        ParseNumber(text, v))
        state_.system.micInValue = static_cast<int32_t>(std::lround(v * 100));
    state_.micDbText = DbText("VolumeControl", kExtraMic);
    if (Get(state_.capture, "MuteControl", text) == kAudioOk && ParseNumber(text, v)) {
        state_.micMuted = v != 0;
        // micInSelect 0 means muted, the same meaning LoadFromProfile uses.
        state_.system.micInSelect = state_.micMuted ? 0 : 1;
    }
    // Without a monitoring range the monitoring is not read at all.
    state_.monitorRange = ReadRange("GetAAMaxVol", "GetAAMinVol", "GetAAVolStep");
    if (state_.monitorRange) {
        if (Get(state_.capture, "AAMuteControl", text) == kAudioOk && ParseNumber(text, v)) {
            state_.monitorMuted = v != 0;
            state_.system.micMonitorSelect = state_.monitorMuted ? 0 : 1;
        }
        if (Get(state_.capture, "AAVolumeScalarControl", text, {kExtraMonitorRead}) == kAudioOk &&
            ParseNumber(text, v))
            state_.system.micMonitorValue = static_cast<int32_t>(std::lround(v * 100));
        state_.monitorDbText = DbText("AAVolumeControl", kExtraMonitorRead);
    }
    // The voice-changer switch is read only when features[0] has the kFeatureMagicVoice bit, but
    // the voice selection below is read either way.
    if ((state_.capture.features[0] & kFeatureMagicVoice) != 0 &&
        Get(state_.capture, "Enable_MAGICVOICE", text) == kAudioOk && ParseNumber(text, v))
        state_.system.magicEnable = v != 0 ? 1 : 0;
    if (Get(state_.capture, "MagicVoice_Selection", text) == kAudioOk && ParseNumber(text, v) &&
        v >= 0 && v < kVoiceCount && v == std::floor(v))
        state_.system.magicType = static_cast<int32_t>(v) + 1;
    // The record is stored but not saved here.
    StoreRecord();
}

int HeadsetSound::SetMicLevel(int level) {
    // An out-of-range level is refused before the layer is touched.
    if (level < 0 || level > 100)
        return kAudioFailed;
    const int r = Set(state_.capture, "VolumeScalarControl", FractionText(level), {kExtraMic});
    if (r != kAudioOk)
        return r;
    state_.micDbText = DbText("VolumeControl", kExtraMic);
    // state_ and the profile change only after the layer accepts the level.
    state_.system.micInValue = level;
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::ToggleMic() {
    const bool muted = !state_.micMuted;
    const int r = Set(state_.capture, "MuteControl", muted ? "1" : "0");
    if (r != kAudioOk)
        return r;
    state_.micMuted = muted;
    state_.system.micInSelect = muted ? 0 : 1;
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::SetMonitorLevel(int level) {
    if (level < 0 || level > 100)
        return kAudioFailed;
    const int r =
        Set(state_.capture, "AAVolumeScalarControl", FractionText(level), {kExtraMonitorRead});
    if (r != kAudioOk)
        return r;
    // The level is set with extra 0, but the dB text shown afterwards is read with extra 1.
    state_.monitorDbText = DbText("AAVolumeControl", kExtraMonitorShown);
    state_.system.micMonitorValue = level;
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::ToggleMonitor() {
    const bool muted = !state_.monitorMuted;
    const int r = Set(state_.capture, "AAMuteControl", muted ? "1" : "0");
    if (r != kAudioOk)
        return r;
    state_.monitorMuted = muted;
    state_.system.micMonitorSelect = muted ? 0 : 1;
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::SendBands() {
    // Every band is sent even after a failure; the result is the first call that did not return
    // OK, so if enabling works and band 3 fails, band 3's result is returned.
    int result = Set(state_.render, "Enable_EQ_GFX", "1");
    for (int band = 0; band < kEqBandCount; ++band) {
        const int r = Set(state_.render, BandName(band),
                          std::to_string(state_.bands[static_cast<size_t>(band)]));
        if (result == kAudioOk)
            result = r;
    }
    return result;
}

int HeadsetSound::SelectEqType(int type) {
    // For the user type the selected custom curve is sent again; with no selection, nothing is
    // sent and the bands stay as they were.
    if (type == kEqTypeUser) {
        state_.system.eqType = kEqTypeUser;
        state_.customPanel = true;
        int r = kAudioOk;
        if (state_.customSelection >= 0)
            r = SelectCustomEq(state_.customSelection);
        StoreRecord();
        profile_.Save();
        return r;
    }
    const std::vector<int> bands = EqPresetBands(type);
    // An unknown type changes nothing and still reports OK.
    if (bands.empty())
        return kAudioOk;
    state_.bands = bands;
    const int r = SendBands();
    state_.system.eqType = type;
    state_.customPanel = false;
    // The preset's gains are written to the profile under its type.
    profile_.SetEqValues(type, bands);
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::SelectCustomEq(int index) {
    if (index < 0 || static_cast<size_t>(index) >= state_.customNames.size())
        return kAudioFailed;
    state_.customSelection = index;
    state_.system.customEqSelectIndex = index;
    state_.bands = profile_.GetCustomEqValues(index);
    state_.bands.resize(kEqBandCount, 0);
    const int r = SendBands();
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::MoveBand(int band, int gain) {
    if (band < 0 || band >= kEqBandCount)
        return kAudioFailed;
    // Moving a band switches to the user type with no selection, so the edited curve stays apart
    // from any saved custom curve until SaveCustomEq.
    if (state_.system.eqType != kEqTypeUser) {
        state_.system.eqType = kEqTypeUser;
        state_.customPanel = true;
        state_.customSelection = -1;
    }
    state_.bands[static_cast<size_t>(band)] = gain;
    // state_ and the profile take the gain even if the layer fails.
    const int r = Set(state_.render, BandName(band), std::to_string(gain));
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::ToggleMagic() {
    // The toggled value is kept whatever the layer returns; turning the voice on also turns the
    // microphone echo off, and the first failure is returned.
    const int on = state_.system.magicEnable != 0 ? 0 : 1;
    state_.system.magicEnable = on;
    int r = Set(state_.capture, "Enable_MAGICVOICE", on ? "1" : "0");
    if (on) {
        const int echo = Set(state_.capture, "Enable_MICECHO", "0");
        if (r == kAudioOk)
            r = echo;
    }
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::SelectVoice(int voice) {
    if (voice < 1 || voice > kVoiceCount)
        return kAudioFailed;
    // The layer counts voices from 0, so voice 1 is sent as "0".
    const int r = Set(state_.capture, "MagicVoice_Selection", std::to_string(voice - 1));
    state_.system.magicType = voice;
    StoreRecord();
    profile_.Save();
    return r;
}

int HeadsetSound::SaveCustomEq(const std::wstring& newName) {
    // An empty name saves the current bands over the selected custom curve, and it is refused when
    // none is selected.
    if (newName.empty()) {
        if (state_.customSelection < 0)
            return kCustomEqRefused;
        const int index = state_.customSelection;
        state_.system.customEqSelectIndex = index;
        StoreRecord();
        profile_.SetCustomEqValues(index, state_.bands);
        profile_.Save();
        return kCustomEqSaved;
    }
    // A full list is refused before any name is compared; names match without regard to case, so
    // "Bass" and "BASS" count as duplicates.
    if (state_.customNames.size() >= kMaxCustomEqualisers)
        return kCustomEqRefused;
    for (const std::wstring& name : state_.customNames)
        if (SameNameIgnoringCase(name, newName))
            return kCustomEqDuplicate;
    // The new name is appended and becomes the selection, and its curve is the current bands.
    state_.customNames.push_back(newName);
    const int index = static_cast<int>(state_.customNames.size()) - 1;
    state_.system.customEqSelectIndex = index;
    state_.customSelection = index;
    StoreRecord();
    profile_.SetCustomEqValues(index, state_.bands);
    profile_.SetCustomEqNames(state_.customNames);
    profile_.Save();
    return kCustomEqSaved;
}

void HeadsetSound::DeleteCustomEq() {
    const int index = state_.customSelection;
    if (index < 0 || static_cast<size_t>(index) >= state_.customNames.size())
        return;
    state_.customNames.erase(state_.customNames.begin() + index);
    // The stored curves move with their names, so that each name keeps its own.
    profile_.RemoveCustomEqValues(index);
    profile_.SetCustomEqNames(state_.customNames);
    // Removing the last custom curve falls back to preset type 1 and its bands; otherwise the
    // first remaining curve is selected.
    if (state_.customNames.empty()) {
        state_.customSelection = -1;
        state_.system.eqType = 1;
        state_.system.customEqSelectIndex = 0;
        state_.customPanel = false;
        StoreRecord();
        state_.bands = profile_.GetEqValues(1);
    } else {
        state_.customSelection = 0;
        state_.system.customEqSelectIndex = 0;
        StoreRecord();
        state_.bands = profile_.GetCustomEqValues(0);
    }
    state_.bands.resize(kEqBandCount, 0);
    profile_.Save();
}
