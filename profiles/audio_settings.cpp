/*
 * Keeps the music-lighting settings as a JSON "Device" object and converts it to and from an
 * AudioStyleSet. LoadAudioSettings reads the user's file and falls back to copying the default
 * file; ReadAudioStyleSet then fills current_ from "AudioLightInfo". StoreAudioStyleSet changes
 * only the in-memory document, and SaveAudioSettings is needed to put it on disk.
 */
#include "profiles/audio_settings.h"

#include <algorithm>

#include "profiles/json_file_util.h"

namespace {

constexpr const char* kLightInfo = "AudioLightInfo";
constexpr const char* kColourKeys = "RGB";

// Names are numbered from 1: k = 0 gives "nStyleName1".
std::string NameKey(int k) {
    return "nStyleName" + std::to_string(k + 1);
}
// Styles are numbered from 0 and channel indexes "RGB": (2, 1) gives "nStyleG2".
std::string ColourKey(int style, int channel) {
    return std::string("nStyle") + kColourKeys[channel] + std::to_string(style);
}

// An integer member held to 0-255 (a missing or non-numeric member reads 0).
uint8_t ByteOf(const Json::Value& object, const std::string& key) {
    const Json::Value& v = object[key];
    if (!v.isNumeric())
        return 0;
    // Out-of-range numbers are held at the ends: 300 reads 255 and -5 reads 0.
    return uint8_t(std::clamp<Json::Int64>(v.asInt64(), 0, 255));
}

}  // namespace

AudioStyleColour StyleColourToSend(const AudioStyleSet& set) {
    // Style 2 takes colours[6..8]; a style of 7 takes colours[0..2].
    const int style = set.style <= 3 ? set.style : 0;
    AudioStyleColour c{set.colours[std::size_t(style * 3)], set.colours[std::size_t(style * 3 + 1)],
                       set.colours[std::size_t(style * 3 + 2)]};
    if (c.green == 0)
        c.green = 1;
    return c;
}

void AudioSettings::CopyDefault() {
    // A default file that is not a JSON object leaves the document empty and does not touch the
    // user's file; the write's result is ignored.
    const Json::Value file = CJsonFileUtil::ReadJsonFile(defaultFile_);
    if (file.isObject()) {
        CJsonFileUtil::WriteJsonFile(savePath_, file);
        document_ = file["Device"];
    } else {
        document_ = Json::Value();
    }
}

void AudioSettings::LoadAudioSettings() {
    const Json::Value file = CJsonFileUtil::ReadJsonFile(savePath_);
    // A file without "Device", or one whose "Device" is null, is replaced by the default.
    document_ = file.isObject() && file.isMember("Device") ? file["Device"] : Json::Value();
    if (document_.isNull())
        CopyDefault();
    ReadAudioStyleSet();
}

void AudioSettings::ResetAudioSettings() {
    CopyDefault();
    ReadAudioStyleSet();
}

int AudioSettings::SaveAudioSettings() {
    // The file is read again so its other top-level members survive; an unreadable file is
    // replaced by one holding only "Device".
    Json::Value file = CJsonFileUtil::ReadJsonFile(savePath_);
    if (!file.isObject())
        file = Json::Value(Json::objectValue);
    file["Device"] = document_;
    return CJsonFileUtil::WriteJsonFile(savePath_, file);
}

AudioStyleSet AudioSettings::ReadAudioStyleSet() {
    AudioStyleSet set;
    // A missing document or section yields style 0, empty names and zero colours, which still
    // replace current_.
    if (document_.isObject() && document_[kLightInfo].isObject()) {
        const Json::Value& info = document_[kLightInfo];
        set.style = ByteOf(info, "nAudioStyle");
        for (int k = 0; k < 4; ++k) {
            const Json::Value& name = info[NameKey(k)];
            set.names[std::size_t(k)] = name.isString() ? name.asString() : std::string();
            for (int c = 0; c < 3; ++c)
                set.colours[std::size_t(k * 3 + c)] = ByteOf(info, ColourKey(k, c));
        }
    }
    current_ = set;
    return set;
}

void AudioSettings::StoreAudioStyleSet(const AudioStyleSet& set) {
    // A non-object document or section is replaced, which loses whatever it held; nothing is
    // written to disk here.
    if (!document_.isObject())
        document_ = Json::Value(Json::objectValue);
    Json::Value& info = document_[kLightInfo];
    if (!info.isObject())
        info = Json::Value(Json::objectValue);
    info["nAudioStyle"] = int(set.style);
    for (int k = 0; k < 4; ++k) {
        info[NameKey(k)] = set.names[std::size_t(k)];
        for (int c = 0; c < 3; ++c)
            info[ColourKey(k, c)] = int(set.colours[std::size_t(k * 3 + c)]);
    }
}
