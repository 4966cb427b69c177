/*
 * Renders a device kind's lighting offline. ParseOptions turns the words after "light render" into
 * RenderOptions, and ApplyLight hands the chosen effect to a fresh device object from MakeDevice.
 * RunLightRender then steps the effect: each step moves a simulated clock ahead by the passes it
 * runs and prints every LED through PrintFrame. The C generator and the keyboard's effects are
 * both seeded from the one --seed value.
 */
#include "cli/light_render.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "devices/device_kind.h"
#include "devices/zentrel_keyboard_device.h"
#include "devices/zentrel_mouse_device.h"

namespace {

// Upper bound for --steps, which keeps the render loop and its output finite.
constexpr long kMaxSteps = 100000;
constexpr uint64_t kStartMs = 1'000'000;  // any time; passes advance it by 2 ms each

// effect and steps stay empty until given, and ParseOptions refuses to finish without them; every
// other field holds the value used when its option is absent.
struct RenderOptions {
    std::optional<long> effect;
    std::optional<long> steps;
    long speed = 2;
    long brightness = 4;
    long direction = 1;
    bool colourful = false;
    Rgb colour{255, 255, 255};
    long audioMode = 0;
    std::vector<int32_t> bands;
    uint32_t seed = 1;
    bool json = false;
};

// Accepts only a whole base-10 number in [low, high]. An empty text, trailing characters as in
// "3x", or an overflow that sets errno gives false and leaves value untouched.
bool ParseLong(const char* text, long low, long high, long& value) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    value = v;
    return true;
}

// Takes exactly "#" plus six hex digits: "#ff8000" gives red 255, green 128, blue 0, each uint8_t
// cast keeping one byte.
bool ParseColour(const char* text, Rgb& colour) {
    if (text[0] != '#' || std::strlen(text) != 7)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text + 1, &end, 16);
    if (*end != '\0')
        return false;
    colour = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

// Reads a comma-separated list, e.g. "5,-2,9" gives {5, -2, 9}; an empty text, a stray character,
// a value outside int32_t or more than kBandCount values gives false.
bool ParseBands(const char* text, std::vector<int32_t>& bands) {
    bands.clear();
    const char* p = text;
    while (*p) {
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX || bands.size() >= kBandCount)
            return false;
        bands.push_back(static_cast<int32_t>(v));
        if (*end == ',')
            ++end;
        else if (*end != '\0')
            return false;
        p = end;
    }
    return !bands.empty();
}

// Returns an error text, or null when the options are good.
const char* ParseOptions(int argc, char** argv, int first, RenderOptions& o) {
    // Options come in any order and a repeated one overwrites the earlier value; only --json and
    // --colourful stand alone, every other word consumes the next argument.
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (a == "--colourful" || a == "--colorful") {
            o.colourful = true;
            continue;
        }
        // A value-taking option in last place, or any unknown word there, ends here since no value
        // follows.
        if (i + 1 >= argc)
            return "an option lacks its value or is unknown";
        const char* v = argv[++i];
        long n = 0;
        if (a == "--effect") {
            if (!ParseLong(v, 0, 255, n))
                return "--effect takes 0-255";
            o.effect = n;
        } else if (a == "--steps") {
            if (!ParseLong(v, 1, kMaxSteps, n))
                return "--steps takes 1-100000";
            o.steps = n;
        } else if (a == "--speed") {
            if (!ParseLong(v, 0, 4, o.speed))
                return "--speed takes 0-4";
        } else if (a == "--brightness") {
            if (!ParseLong(v, 0, 4, o.brightness))
                return "--brightness takes 0-4";
        } else if (a == "--direction") {
            if (!ParseLong(v, 0, 1, o.direction))
                return "--direction takes 0 or 1";
        } else if (a == "--colour" || a == "--color") {
            if (!ParseColour(v, o.colour))
                return "--colour takes #rrggbb";
        } else if (a == "--audio-mode") {
            if (!ParseLong(v, 0, 255, o.audioMode))
                return "--audio-mode takes 0-255";
        } else if (a == "--bands") {
            if (!ParseBands(v, o.bands))
                return "--bands takes up to 25 comma-separated integers";
        } else if (a == "--seed") {
            if (!ParseLong(v, 0, UINT32_MAX, n))
                return "--seed takes 0-4294967295";
            o.seed = static_cast<uint32_t>(n);
        } else {
            return "unknown option";
        }
    }
    if (!o.effect || !o.steps)
        return "--effect and --steps are required";
    return nullptr;
}

// Maps brightness to light, direction to fx and the colourful flag to multiColor; the ranges
// ParseOptions enforces all fit these uint8_t fields.
LightInfo LightOf(const RenderOptions& o) {
    LightInfo l;
    l.selectItem = static_cast<uint8_t>(*o.effect);
    l.light = static_cast<uint8_t>(o.brightness);
    l.speed = static_cast<uint8_t>(o.speed);
    l.fx = static_cast<uint8_t>(o.direction);
    l.multiColor = o.colourful ? 1 : 0;
    l.red = o.colour.r;
    l.green = o.colour.g;
    l.blue = o.colour.b;
    return l;
}

// Gives the device the effect as its profile would: the kinds that keep a
// mirror of the effect take it through their light-settings load.
void ApplyLight(CZentrelUSBDevice& device, DeviceKind kind, const RenderOptions& o) {
    const LightInfo light = LightOf(o);
    if (kind == DeviceKind::Keyboard) {
        auto& keyboard = static_cast<CZentrelKeyboardDevice&>(device);
        AudioLightInfo audio;
        audio.audioMode = static_cast<uint8_t>(o.audioMode);
        audio.fgColorR = o.colour.r;
        audio.fgColorG = o.colour.g;
        audio.fgColorB = o.colour.b;
        audio.sevenColorFlags = o.colourful ? 1 : 0;
        // The profile is filled and the effects seeded before LoadLightSettings, the step that
        // hands the profile's light settings to the keyboard.
        keyboard.Profile().SetLightInfo(light);
        keyboard.Profile().SetAudioLightInfo(audio);
        keyboard.SeedEffects(o.seed);
        keyboard.LoadLightSettings();
        // Only effect 30 takes --bands as a colour, cut or zero-padded to six values: "--bands
        // 10,20" passes {10, 20, 0, 0, 0, 0}.
        if (!o.bands.empty() && *o.effect == 30) {
            std::vector<int32_t> colour = o.bands;
            colour.resize(6, 0);
            keyboard.SetAudioColour(colour.data(), colour.size());
        }
        return;
    }
    if (kind == DeviceKind::Mouse) {
        auto& mouse = static_cast<CZentrelMouseDevice&>(device);
        mouse.Profile().SetLightInfo(light);
        mouse.LoadLightSettings();
        return;
    }
    device.SetLightInfo(light);
}

// Reads each LED as alpha in the top byte, then red, green, blue. Text prints "step 3: 255,0,0,255
// ..." as one line; JSON prints an array of [r,g,b,a] arrays, with a leading comma on every step
// but the first.
void PrintFrame(CZentrelUSBDevice& device, bool json, bool firstStep, long step, FILE* out) {
    const size_t count = device.LedCount();
    if (json) {
        std::fprintf(out, "%s[", firstStep ? "" : ",");
    } else {
        std::fprintf(out, "step %ld:", step);
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t argb = device.GetLedColour(i);
        const unsigned r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF, a = argb >> 24;
        if (json)
            std::fprintf(out, "%s[%u,%u,%u,%u]", i ? "," : "", r, g, b, a);
        else
            std::fprintf(out, " %u,%u,%u,%u", r, g, b, a);
    }
    std::fprintf(out, json ? "]" : "\n");
}

}  // namespace

// Exit codes: 2 for an unknown kind or bad options, 1 when the kind has no preview or a write to
// out failed, 0 otherwise.
int RunLightRender(const std::string& kindName, int argc, char** argv, int first, FILE* out,
                   FILE* err) {
    const DeviceKindRow* kind = KindOfName(kindName);
    if (!kind) {
        std::fprintf(err, "r730ctl: light render: unknown device kind '%s'\n", kindName.c_str());
        return 2;
    }
    RenderOptions o;
    if (const char* error = ParseOptions(argc, argv, first, o)) {
        std::fprintf(err, "r730ctl: %s light render: %s\n", kindName.c_str(), error);
        return 2;
    }
    std::srand(o.seed);  // the kinds that draw with the C generator
    const std::unique_ptr<CZentrelUSBDevice> device = MakeDevice(*kind);
    if (!device) {
        std::fprintf(err, "r730ctl: %s light render: no preview for this kind\n", kindName.c_str());
        return 1;
    }
    ApplyLight(*device, kind->kind, o);
    auto* keyboard = kind->kind == DeviceKind::Keyboard
                         ? static_cast<CZentrelKeyboardDevice*>(device.get())
                         : nullptr;
    // The level array is always kBandCount long, with zeros after the given bands.
    std::vector<int32_t> bands = o.bands;
    bands.resize(kBandCount, 0);
    uint64_t now = kStartMs;
    if (o.json)
        std::fprintf(out, "{\"steps\": [");
    // Two steps of one LED print {"steps": [[[255,0,0,255]],[[0,0,255,255]]]}.
    for (long step = 1; step <= *o.steps; ++step) {
        // Music: the same band values arrive before every frame.
        if (keyboard && *o.effect == 29 && !o.bands.empty())
            keyboard->SetAudioLevels(bands.data(), bands.size());
        // The clock moves ahead before the passes run, so each step sees a later time than the one
        // before.
        const uint32_t passes = device->PassesPerStep();
        now += uint64_t{passes} * kLightTickMs;
        device->RunLightingPasses(passes, now);
        PrintFrame(*device, o.json, step == 1, step, out);
    }
    if (o.json)
        std::fprintf(out, "]}\n");
    // ferror covers every earlier write to out, so one failed print anywhere gives 1.
    return std::ferror(out) ? 1 : 0;
}
