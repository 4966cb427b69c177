// r730ctl audio styles / audio style: the music styles of "AudioFile.json".
#include <json/json.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/audio_command.h"
#include "profiles/audio_settings.h"
#include "profiles/data_folders.h"
#include "profiles/music_style_editor.h"

// Defined in cli/audio_monitor.cpp. It is declared here because audio_command.h declares only
// RunAudioCommand.
int RunAudioMonitor(int argc, char** argv, int first, std::FILE* out, std::FILE* err);

namespace {

// The settings are given both the shipped default file's path and the user's file's path under the
// same name.
AudioSettings UserAudioSettings() {
    return AudioSettings(DefaultDataFolder() + "AudioFile.json",
                         UserDataFolder() + "AudioFile.json");
}

// colours is a flat array of three levels per style: style k's red is at 3k, green at 3k+1 and
// blue at 3k+2. For example, style 2 uses indices 6, 7 and 8.
void PrintStyles(const AudioStyleSet& set, bool json, std::FILE* out) {
    if (json) {
        Json::Value root(Json::objectValue);
        root["style"] = int(set.style);
        Json::Value& styles = root["styles"] = Json::Value(Json::arrayValue);
        for (int k = 0; k < kAudioStyleCount; ++k) {
            Json::Value s(Json::objectValue);
            const auto c = static_cast<std::size_t>(k * 3);
            s["index"] = k;
            s["name"] = set.names[static_cast<std::size_t>(k)];
            s["red"] = int(set.colours[c]);
            s["green"] = int(set.colours[c + 1]);
            s["blue"] = int(set.colours[c + 2]);
            s["selected"] = k == set.style;
            styles.append(s);
        }
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        std::fprintf(out, "%s\n", Json::writeString(builder, root).c_str());
        return;
    }
    for (int k = 0; k < kAudioStyleCount; ++k) {
        const auto c = static_cast<std::size_t>(k * 3);
        // In text form, '*' marks the selected style, followed by the index, the three levels and
        // the name.
        std::fprintf(out, "%c %d  R %d G %d B %d  %s\n", k == set.style ? '*' : ' ', k,
                     set.colours[c], set.colours[c + 1], set.colours[c + 2],
                     set.names[static_cast<std::size_t>(k)].c_str());
    }
}

// Accepts the text only when all of it is one base-10 number inside [low, high]; value is left
// untouched otherwise. errno catches an overflow of long. strtol also accepts a leading "+" or
// leading spaces, so " +3" gives 3.
bool ParseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Only --json is accepted, and repeating it changes nothing. This command loads and prints; it
// never writes the file.
int Styles(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    bool json = false;
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") != 0) {
            std::fprintf(err, "r730ctl: audio styles: unknown argument '%s'\n", argv[i]);
            return 2;
        }
        json = true;
    }
    AudioSettings settings = UserAudioSettings();
    settings.LoadAudioSettings();
    PrintStyles(settings.Current(), json, out);
    return 0;
}

// INDEX comes first, then the options in any order, each applied to the editor as it is read. A
// bad option returns before StoreAudioStyleSet, so nothing is saved.
int Style(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    int index = -1;
    if (first >= argc || !ParseInt(argv[first], 0, kAudioStyleCount - 1, index)) {
        std::fprintf(err, "r730ctl: audio style: INDEX must be 0-3\n");
        return 2;
    }
    AudioSettings settings = UserAudioSettings();
    settings.LoadAudioSettings();
    MusicStyleEditor editor(settings.Current(), MusicStyleEditor::ShippedDefaultNames());
    // LeaveName below is given the index, but SetLevel is not; the levels are applied after this
    // selection.
    editor.SelectTab(index);
    bool json = false;
    for (int i = first + 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            json = true;
        } else if (arg == "name" && i + 1 < argc) {
            editor.LeaveName(index, argv[++i]);
        } else if ((arg == "colour" || arg == "color") && i + 3 < argc) {
            for (int c = 0; c < 3; ++c) {
                int level = 0;
                if (!ParseInt(argv[i + 1 + c], 0, kAudioColourMax, level)) {
                    std::fprintf(err, "r730ctl: audio style: colour levels must be 0-9\n");
                    return 2;
                }
                editor.SetLevel(static_cast<AudioChannel>(c), level);
            }
            // Skips the three level words just consumed.
            i += 3;
        } else {
            std::fprintf(err, "r730ctl: audio style: unknown or incomplete argument '%s'\n",
                         arg.c_str());
            return 2;
        }
    }
    settings.StoreAudioStyleSet(editor.Set());
    // The save happens only after every argument has parsed. A non-zero result is an errno value,
    // which is turned into text with strerror.
    if (const int error = settings.SaveAudioSettings(); error != 0) {
        std::fprintf(err, "r730ctl: audio style: cannot write %s: %s\n",
                     settings.SavePath().c_str(), std::strerror(error));
        return 1;
    }
    // Prints the editor's set, which is the one just stored, without reading the file again.
    PrintStyles(editor.Set(), json, out);
    return 0;
}

}  // namespace

// A missing subcommand becomes an empty string, which matches nothing and gives the usage error 2.
int RunAudioCommand(int argc, char** argv, int first, std::FILE* out, std::FILE* err) {
    const std::string sub = first < argc ? argv[first] : "";
    if (sub == "styles")
        return Styles(argc, argv, first + 1, out, err);
    if (sub == "style")
        return Style(argc, argv, first + 1, out, err);
    if (sub == "monitor")
        return RunAudioMonitor(argc, argv, first + 1, out, err);
    std::fprintf(err, "r730ctl: audio: expected styles, style or monitor (see r730ctl --help)\n");
    return 2;
}
