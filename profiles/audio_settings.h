// The music lighting's settings: the four audio styles (name and colour
// levels 0-9 each, and the selected one) kept in "AudioFile.json" under
// "Device"."AudioLightInfo". The user's file is made from the shipped default
// on first use and on every profile reset; other members of "Device" are
// carried along unchanged.
#pragma once

#include <json/json.h>

#include <array>
#include <cstdint>
#include <string>

struct AudioStyleSet {
    uint8_t style = 0;                  // 0-3; another value selects no style
    std::array<std::string, 4> names;   // UTF-8
    std::array<uint8_t, 12> colours{};  // red, green, blue of style 0, then 1, 2, 3
    bool operator==(const AudioStyleSet&) const = default;
};

// The colour sent to the audio companion for the set's style. A green of 0
// is sent as 1; a style outside 0-3 sends style 0's colour.
struct AudioStyleColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const AudioStyleColour&) const = default;
};
AudioStyleColour StyleColourToSend(const AudioStyleSet& set);

class AudioSettings {
  public:
    AudioSettings(std::string defaultFile, std::string userFile)
        : defaultFile_(std::move(defaultFile)), savePath_(std::move(userFile)) {}

    // The user's file's "Device" (made from the default when missing or
    // unreadable); then the style set is read from it.
    void LoadAudioSettings();
    // The default file replaces the user's; the style set is read again.
    void ResetAudioSettings();
    // Rewrites the user's file with the audio document as its "Device"
    // (atomically; other top-level members kept). 0 or an errno value.
    int SaveAudioSettings();
    // The set of the audio document (the empty set when it or its
    // "AudioLightInfo" is missing); it also becomes the current set.
    AudioStyleSet ReadAudioStyleSet();
    // Every key of the set into the audio document's "AudioLightInfo".
    void StoreAudioStyleSet(const AudioStyleSet& set);

    const AudioStyleSet& Current() const { return current_; }
    void SetCurrent(const AudioStyleSet& set) { current_ = set; }
    const Json::Value& Document() const { return document_; }
    const std::string& SavePath() const { return savePath_; }

  private:
    // The default file's "Device", written whole to the user's path.
    void CopyDefault();

    std::string defaultFile_;
    std::string savePath_;
    Json::Value document_;  // "Device" of the user's file
    AudioStyleSet current_;
};
