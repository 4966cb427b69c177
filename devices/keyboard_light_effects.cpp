/*
 * Steps the keyboard's preview lighting one frame at a time. RunKeyboardEffect picks a step for
 * the effect number, and that step writes colours and alphas into the frame's LEDs from the
 * per-LED level, colour index, counter and press state kept in KeyboardEffectState, and from the
 * preview's phase. PrepareKeyboardEffect seeds that state for effects that need a start pattern,
 * so it must follow Reset, which would clear the seeds. KeyboardKeyEvent feeds key presses and
 * releases into the same state, and several effects spread marks through a four-row wave buffer
 * that RenderWave turns into lit LEDs. Effect 29 draws music bars from the host's band values,
 * which MusicScale maps so that 0 gives 600 and 2000 gives 0.
 */
#include "devices/keyboard_light_effects.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace {

constexpr uint8_t kSpectrumPeriod = 192;
constexpr uint8_t kWavePeriod = 96;
constexpr uint8_t kLevelFull = 255;
constexpr uint8_t kLitBelow = 10;  // music: a level below this counts as dark

// For example, Scale(255, 255) gives 254 and Scale(200, 128) gives 100.
uint8_t Scale(uint32_t a, uint32_t b) {
    return static_cast<uint8_t>(a * b / 256);
}

Rgb UserColour(const LightInfo& light) {
    return {light.red, light.green, light.blue};
}

// Indices past the spectrum table clamp to its last entry.
Rgb SpectrumAt(size_t index) {
    return Spectrum()[std::min<size_t>(index, kSpectrumSize - 1)];
}

// Past the twinkle table the factor is 0, which means dark.
uint8_t TwinkleAt(size_t index) {
    return index < Twinkle192().size() ? Twinkle192()[index] : 0;
}

// A nonzero fx is passed to StepPhase as the forward direction.
bool Forward(const LightInfo& light) {
    return light.fx != 0;
}

// Writes are ignored for non-LED numbers and for LEDs past the frame, so callers may pass gap
// markers.
void SetLed(LedFrame& leds, uint8_t led, Rgb c, uint8_t alpha) {
    if (IsLed(led) && led < leds.size())
        leds[led] = {c.r, c.g, c.b, alpha};
}

// Every LED of the column table, column by column.
template <typename Fn>
void ForEachCell(Fn fn) {
    // Visits the grid column by column and skips gap cells.
    for (size_t c = 0; c < kKeyboardColumns; ++c)
        for (size_t r = 0; r < kKeyboardRows; ++r)
            if (const uint8_t led = KeyboardColumns()[c][r]; IsLed(led))
                fn(c, r, led);
}

// Every LED of the snake sequence. The table's 44 trailing zero bytes are
// padding, not LED 0 again: walking them would decay or recolour LED 0 44
// more times per frame.
template <typename Fn>
void ForEachSnake(size_t length, Fn fn) {
    const auto& snake = KeyboardSnake();
    for (size_t k = 0; k < length && k < kSnakeLength; ++k)
        if (IsLed(snake[k]))
            fn(k, snake[k]);
}

// In multicolour, the LED's own colourIndex selects a spectrum entry; otherwise every LED gets the
// user colour.
Rgb KeyColour(const KeyboardFrame& f, uint8_t led) {
    return f.light.multiColor ? SpectrumAt(f.s.colourIndex[led]) : UserColour(f.light);
}

// The level-scaled colour most reactive effects end with.
void ShowLevel(const KeyboardFrame& f, uint8_t led) {
    // The alpha is the brightness scaled by the LED's level, so level 255 at brightness 200 gives
    // 199.
    SetLed(f.leds, led, KeyColour(f, led), Scale(BrightnessOf(f.light.light), f.s.level[led]));
}

// Covers every LED number below kKeyboardLedCount, not only those in the grid or the snake.
void DecayAndShowAll(const KeyboardFrame& f, int variant) {
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        f.s.level[led] = DecayKeyLevel(f.s.level[led], variant);
        ShowLevel(f, led);
    }
}

// ---- table effects ----

void StepColumns(const KeyboardFrame& f, uint8_t spacing, bool fromNext, bool twinkle) {
    // Each grid column c is offset spacing·c from the phase, plus one when fromNext is set; for
    // example, effect 1 at phase 10 reads entry 10 + 1 + 21 = 32 for column 3. Multicolour cycles
    // through 192 spectrum entries at full brightness, while single colour scales the user colour
    // by a 96-step wave.
    const uint8_t br = BrightnessOf(f.light.light);
    const size_t first = fromNext ? 1 : 0;
    if (f.light.multiColor) {
        f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase, 1);
        ForEachCell([&](size_t c, size_t, uint8_t led) {
            SetLed(f.leds, led,
                   SpectrumAt((f.preview.phase + first + spacing * c) % kSpectrumPeriod), br);
        });
        return;
    }
    f.preview.phase = StepPhase(Forward(f.light), kWavePeriod, f.preview.phase, 1);
    ForEachCell([&](size_t c, size_t, uint8_t led) {
        // Twinkle ignores spacing and fromNext and uses the phase plus the column; the index stays
        // below 96, so only the first 96 twinkle entries are read.
        const size_t at = twinkle ? (f.preview.phase + c) % kWavePeriod
                                  : (f.preview.phase + first + spacing * c) % kWavePeriod;
        const uint8_t factor = twinkle ? TwinkleAt(at) : Wave96()[at];
        SetLed(f.leds, led, UserColour(f.light), Scale(br, factor));
    });
}

void StepEffect1(const KeyboardFrame& f) {
    StepColumns(f, 7, true, false);
}

void StepEffect2(const KeyboardFrame& f) {
    StepColumns(f, 2, false, true);
}

// Along the snake, each step k is 5 entries further on: over 192 spectrum entries in multicolour,
// or over the 96-step wave in single colour.
void StepEffect3(const KeyboardFrame& f) {
    const uint8_t br = BrightnessOf(f.light.light);
    if (f.light.multiColor) {
        f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase, 1);
        ForEachSnake(kSnakeLength, [&](size_t k, uint8_t led) {
            SetLed(f.leds, led, SpectrumAt((f.preview.phase + 5 * k) % kSpectrumPeriod), br);
        });
        return;
    }
    f.preview.phase = StepPhase(Forward(f.light), kWavePeriod, f.preview.phase, 1);
    ForEachSnake(kSnakeLength, [&](size_t k, uint8_t led) {
        SetLed(f.leds, led, UserColour(f.light),
               Scale(br, Wave96()[(f.preview.phase + 5 * k) % kWavePeriod]));
    });
}

// Always multicolour: grid row r is 24·r + 1 entries on from the phase, so each row shows its own
// colour.
void StepEffect12(const KeyboardFrame& f) {
    f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase, 1);
    ForEachCell([&](size_t, size_t r, uint8_t led) {
        SetLed(f.leds, led, SpectrumAt((f.preview.phase + 1 + 24 * r) % kSpectrumPeriod),
               BrightnessOf(f.light.light));
    });
}

// Always multicolour: ring r sits 7·(r+1) entries on from the phase.
void StepEffect18(const KeyboardFrame& f) {
    f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase, 1);
    for (size_t r = 0; r < kRingCount; ++r)
        for (uint8_t led : KeyboardRings()[r])
            SetLed(f.leds, led, SpectrumAt((f.preview.phase + 7 * (r + 1)) % kSpectrumPeriod),
                   BrightnessOf(f.light.light));
}

// Each LED's colour index advances by one and wraps from 191 to 0; PrepareEffect11 staggers the
// starting indices so that LEDs differ.
void StepEffect11(const KeyboardFrame& f) {
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        uint8_t& index = f.s.colourIndex[led];
        index = static_cast<uint8_t>(index + 1 >= kSpectrumPeriod ? 0 : index + 1);
        SetLed(f.leds, led, SpectrumAt(index), BrightnessOf(f.light.light));
    }
}

// All LEDs show the same spectrum entry, chosen by zzccLedMode: 25, 70 or 95 for modes 1 to 3, and
// 174 for any other mode.
void StepEffect17(const KeyboardFrame& f) {
    unsigned entry = 174;
    switch (f.light.zzccLedMode) {
        case 1:
            entry = 25;
            break;
        case 2:
            entry = 70;
            break;
        case 3:
            entry = 95;
            break;
        default:
            break;
    }
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led)
        SetLed(f.leds, led, SpectrumAt(entry), BrightnessOf(f.light.light));
}

// Custom per-key colours: the colours stay as the custom table set them.
void StepEffect20(const KeyboardFrame& f) {
    for (LedColour& led : f.leds)
        led.alpha = BrightnessOf(f.light.light);
}

// Going forward, phases 0 to 169 each light one sweep entry at level 254 and then advance; at 170
// the phase returns to 0 without lighting anything. Going backward, phase 0 jumps to 170, and each
// later frame lights the entry at the phase if it is within the sweep, then steps down. Decay and
// display run only over snake LEDs.
void StepEffect21(const KeyboardFrame& f) {
    const auto& sweep = KeyboardSweep();
    uint8_t& phase = f.preview.phase;
    // The phase runs over the 170 entries; an entry past the table lights nothing.
    if (Forward(f.light)) {
        if (phase > kKeyboardLedCount - 1) {
            phase = 0;
        } else {
            if (IsLed(sweep[phase]))
                f.s.level[sweep[phase]] = 254;
            ++phase;
        }
    } else if (phase == 0) {
        phase = kKeyboardLedCount;
    } else {
        if (phase < sweep.size() && IsLed(sweep[phase]))
            f.s.level[sweep[phase]] = 254;
        --phase;
    }
    ForEachSnake(kSnakeLength, [&](size_t, uint8_t led) {
        f.s.level[led] = DecayKeyLevel(f.s.level[led], 21);
        ShowLevel(f, led);
    });
}

// Effect 15 (onLevel) uses the level array as its twinkle counter and steps it by 2; effect 22
// uses the counter array and steps it by 1. When a counter reaches 192, it restarts at 0 with a
// random colour index; for example, 190 + 2 = 192 becomes 0. The alpha is the brightness scaled by
// the twinkle entry at the counter.
void Twinkle(const KeyboardFrame& f, bool onLevel) {
    const uint8_t br = BrightnessOf(f.light.light);
    ForEachSnake(kSnakeLength, [&](size_t, uint8_t led) {
        uint8_t& counter = onLevel ? f.s.level[led] : f.s.counter[led];
        counter = static_cast<uint8_t>(counter + (onLevel ? 2 : 1));
        if (counter >= kSpectrumPeriod) {
            counter = 0;
            f.s.colourIndex[led] = f.s.Random(kSpectrumPeriod);
        }
        SetLed(f.leds, led, KeyColour(f, led), Scale(br, TwinkleAt(counter)));
    });
}

// Each frame lights kSparkKeys random picks from the spark list at full level with random colours,
// and the same key may be picked twice; then every LED decays.
void StepEffect10(const KeyboardFrame& f) {
    const auto& keys = KeyboardSparkKeys();
    for (size_t k = 0; k < kSparkKeys && !keys.empty(); ++k) {
        const uint8_t led = keys[f.s.Random(static_cast<uint32_t>(keys.size()))];
        f.s.level[led] = kLevelFull;
        f.s.colourIndex[led] = f.s.Random(kSpectrumPeriod);
    }
    DecayAndShowAll(f, 10);
}

// The pattern row chosen by the phase, clamped to the last row, is set to full level with colour
// index 0.
void StepEffect24(const KeyboardFrame& f) {
    f.preview.phase = StepPhase(Forward(f.light), kPatternRows, f.preview.phase, 1);
    for (uint8_t led : KeyboardPatternTable()[std::min<size_t>(f.preview.phase, kPatternRows - 1)])
        if (IsLed(led)) {
            f.s.level[led] = kLevelFull;
            f.s.colourIndex[led] = 0;
        }
    const uint8_t br = BrightnessOf(f.light.light);
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        uint8_t& level = f.s.level[led];
        uint8_t& index = f.s.colourIndex[led];
        // The level falls by 5 per frame, so a full LED is dark after 51 frames, while the colour
        // index rises by 3 and stops at 192 instead of wrapping. Multicolour shows the spectrum
        // entry at full brightness and ignores the level.
        level = static_cast<uint8_t>(level > 5 ? level - 5 : 0);
        index = static_cast<uint8_t>(std::min(index + 3, int{kSpectrumPeriod}));
        if (f.light.multiColor)
            SetLed(f.leds, led, SpectrumAt(index), br);
        else
            SetLed(f.leds, led, UserColour(f.light), Scale(br, level));
    }
}

// State 1 (pressed) raises the level by 15 per frame up to 255, state 2 (released) lowers it by 5
// down to 0, and any other state holds it. Effect 25 shares this step.
void StepEffect7(const KeyboardFrame& f) {
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        uint8_t& level = f.s.level[led];
        if (f.s.state[led] == 1)
            level = static_cast<uint8_t>(std::min(level + 15, int{kLevelFull}));
        else if (f.s.state[led] == 2)
            level = static_cast<uint8_t>(level > 5 ? level - 5 : 0);
        ShowLevel(f, led);
    }
}

// Marked wave cells are lit first, and then the wave spreads for the next frame; each LED's colour
// index moves 7 entries per frame, always forward.
void StepEffect8(const KeyboardFrame& f) {
    RenderWave(f.s, f.light.multiColor != 0);
    AdvanceWave(f.s);
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        f.s.level[led] = DecayKeyLevel(f.s.level[led], 8);
        f.s.colourIndex[led] = StepPhase(true, kSpectrumPeriod, f.s.colourIndex[led], 7);
        ShowLevel(f, led);
    }
}

// Like effect 8, but ShiftWaveRows moves marks only sideways and clears rows 0 and 2.
void StepEffect9(const KeyboardFrame& f) {
    RenderWave(f.s, f.light.multiColor != 0);
    ShiftWaveRows(f.s);
    DecayAndShowAll(f, 9);
}

// The OR of the column over all four wave rows.
uint8_t ColumnBits(const KeyboardEffectState& s, size_t column) {
    uint8_t bits = 0;
    for (const WaveRow& row : s.wave)
        bits |= row[column];
    return bits;
}

void OrColumn(KeyboardEffectState& s, size_t column, uint8_t bits) {
    for (WaveRow& row : s.wave)
        row[column] |= bits;
}

// When column 1 or column 22 carries exactly its seed bit across the combined rows, that bit is
// ORed into all four rows again, which refreshes the seed before the wave spreads. PrepareEffect16
// plants the first seed in column 1.
void StepEffect16(const KeyboardFrame& f) {
    if (ColumnBits(f.s, 1) == 0x01)
        OrColumn(f.s, 1, 0x01);
    if (ColumnBits(f.s, 22) == 0x40)
        OrColumn(f.s, 22, 0x40);
    RenderWave(f.s, f.light.multiColor != 0);
    AdvanceWave(f.s);
    ForEachSnake(kSnakeLength, [&](size_t, uint8_t led) {
        f.s.level[led] = DecayKeyLevel(f.s.level[led], 16);
        ShowLevel(f, led);
    });
}

// Column 9 is reseeded the same way with whichever of 0x01 or 0x40 it holds alone.
void StepEffect13(const KeyboardFrame& f) {
    const uint8_t bits = ColumnBits(f.s, 9);
    if (bits == 0x01 || bits == 0x40)
        OrColumn(f.s, 9, bits);
    // The wave renders and spreads only when the counter exceeds 1: from a reset state, first on
    // the third frame and then every second frame. Decay runs every frame.
    if (f.s.frameCounter > 1) {
        f.s.frameCounter = 0;
        RenderWave(f.s, f.light.multiColor != 0);
        AdvanceWave(f.s);
    }
    ++f.s.frameCounter;
    DecayAndShowAll(f, 13);
}

// Non-LEDs are skipped; in multicolour a random colour is also picked.
void LightFull(const KeyboardFrame& f, uint8_t led) {
    if (!IsLed(led))
        return;
    f.s.level[led] = kLevelFull;
    if (f.light.multiColor)
        f.s.colourIndex[led] = f.s.Random(kSpectrumPeriod);
}

// A staged loop that uses the preview phase as its step counter. Stage 0 lights one opening row
// per frame; stage 1 lights 31 pair entries and then waits until LED 72 has faded; stage 2 marks
// LED 52 in the wave. Stage 3 spreads the wave until LED 124 lights, and stage 4 waits until LED
// 124 is dark and then restarts. Every LED decays each frame.
void StepEffect14(const KeyboardFrame& f) {
    KeyboardEffectState& s = f.s;
    uint8_t& phase = f.preview.phase;
    switch (s.stage) {
        case 0:
            if (phase < kOpeningRows) {
                for (uint8_t led : KeyboardOpeningRows()[phase])
                    LightFull(f, led);
                ++phase;
            }
            if (phase >= kOpeningRows) {
                s.stage = 1;
                phase = 0;
            }
            break;
        case 1:
            if (phase <= 30) {
                for (uint8_t led : KeyboardPairs()[phase % kPairCount])
                    LightFull(f, led);
                ++phase;
            } else if (s.level[72] == 0) {
                s.stage = 2;
                phase = 0;
            }
            break;
        case 2:
            MarkWave(s, 52, 1);
            s.stage = 3;
            break;
        case 3:
            RenderWave(s, f.light.multiColor != 0);
            AdvanceWave(s);
            if (s.level[124] != 0)
                s.stage = 4;
            break;
        default:
            if (s.level[124] == 0) {
                s.stage = 0;
                phase = 0;
            }
            break;
    }
    DecayAndShowAll(f, 14);
}

// Every LED takes the host's colour, with each channel narrowed to a byte, at the user's
// brightness.
void StepEffect30(const KeyboardFrame& f, const KeyboardHostInput& host) {
    const Rgb c{static_cast<uint8_t>(host.colour[0]), static_cast<uint8_t>(host.colour[1]),
                static_cast<uint8_t>(host.colour[2])};
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led)
        SetLed(f.leds, led, c, BrightnessOf(f.light.light));
}

// ---- music lighting ----

struct MusicColours {
    Rgb background, foreground;
    bool rainbow;
};

// rainbow is true when any bit of sevenColorFlags is set.
MusicColours ColoursOf(const AudioLightInfo& a) {
    return {{a.bkColorR, a.bkColorG, a.bkColorB},
            {a.fgColorR, a.fgColorG, a.fgColorB},
            a.sevenColorFlags != 0};
}

// Outside the grid or at a gap, the level reads as 0.
uint8_t LevelAt(const KeyboardEffectState& s, int column, int row) {
    if (column < 0 || column >= static_cast<int>(kKeyboardColumns) || row < 0 ||
        row >= static_cast<int>(kKeyboardRows))
        return 0;
    const uint8_t led = KeyboardColumns()[static_cast<size_t>(column)][static_cast<size_t>(row)];
    return IsLed(led) ? s.level[led] : 0;
}

bool HasLed(int column, int row) {
    return column >= 0 && column < static_cast<int>(kKeyboardColumns) && row >= 0 &&
           row < static_cast<int>(kKeyboardRows) &&
           IsLed(KeyboardColumns()[static_cast<size_t>(column)][static_cast<size_t>(row)]);
}

// An unlit LED of a bar: the foreground while it still glows, else the background.
void ShowUnlit(const KeyboardFrame& f, const MusicColours& m, uint8_t led, Rgb foreground) {
    const uint8_t br = BrightnessOf(f.light.light);
    if (f.s.level[led] >= kLitBelow)
        SetLed(f.leds, led, foreground, Scale(br, f.s.level[led]));
    else
        SetLed(f.leds, led, m.background, br);
}

// One LED of a bar at (column, row); the far-side neighbour is one cell
// further from the bar's base.
void DrawBarCell(const KeyboardFrame& f, const MusicColours& m, int column, int row, bool lit,
                 bool alwaysFading, int farColumn, int farRow, uint8_t hue) {
    // Cells outside the grid or at gaps are skipped.
    if (!HasLed(column, row))
        return;
    const uint8_t led = KeyboardColumns()[static_cast<size_t>(column)][static_cast<size_t>(row)];
    const Rgb foreground = m.rainbow ? SpectrumAt(hue) : m.foreground;
    // A lit cell goes to full level and full alpha at once.
    if (lit) {
        f.s.level[led] = kLevelFull;
        SetLed(f.leds, led, foreground, Scale(BrightnessOf(f.light.light), kLevelFull));
        return;
    }
    // An unlit cell decays only when it must always fade, has no far neighbour, or its far
    // neighbour is below 10; otherwise its level is held, so a bar fades from its tip toward its
    // base.
    if (alwaysFading || !HasLed(farColumn, farRow) || LevelAt(f.s, farColumn, farRow) < kLitBelow)
        f.s.level[led] = DecayKeyLevel(f.s.level[led], 29);
    ShowUnlit(f, m, led, foreground);
}

void AdvancePhase(const KeyboardFrame& f) {
    f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase, 1);
}

// Draws one vertical bar per column, rising from row 5. For example, a band of 1000 scales to 300,
// giving h = 400·6/600 = 4, so rows 4 and 5 light, while a band of 0 gives h = 7 and nothing
// lights. Row 0 always fades, and the hue is 10·(column+1) entries from the phase.
void MusicMode0(const KeyboardFrame& f, const MusicColours& m, const BandValues& bands) {
    AdvancePhase(f);
    if (f.s.musicFrames % 31 == 0)
        f.preview.colourIndex = StepPhase(Forward(f.light), kBandCount, f.preview.colourIndex, 1);
    for (int c = 0; c < static_cast<int>(kKeyboardColumns); ++c) {
        const int h = (MusicScale(bands[static_cast<size_t>(c)], false) + 100) * 6 / 600;
        const auto hue = static_cast<uint8_t>((f.preview.phase + 10 * (c + 1)) % kSpectrumPeriod);
        for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r)
            DrawBarCell(f, m, c, r, r >= h, r == 0, c, r - 1, hue);
    }
}

// Each row holds two bars: columns hL to 8 light, growing left from column 8, and columns 9 to
// 21-hR light, growing right from column 9. Columns 0, 21 and 22 always fade. The left bar's band
// rotates with colourIndex, and the right bar uses band 2r+1. For example, a band of 1500 scales
// to 150 and gives hL = 250·12/600 = 5, so columns 5 to 8 light.
void MusicMode1(const KeyboardFrame& f, const MusicColours& m, const BandValues& bands) {
    AdvancePhase(f);
    f.preview.colourIndex = StepPhase(Forward(f.light), kBandCount, f.preview.colourIndex, 1);
    for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r) {
        const int32_t left = bands[(f.preview.colourIndex + 3 * (r + 1)) % kBandCount];
        const int32_t right = bands[static_cast<size_t>(2 * r + 1)];
        const int hL = (MusicScale(left, true) + 100) * 12 / 600;
        const int hR = (MusicScale(right, true) + 100) * 12 / 600;
        for (int c = 0; c < static_cast<int>(kKeyboardColumns); ++c) {
            const auto hue =
                static_cast<uint8_t>((f.preview.phase + 7 * (c + 1)) % kSpectrumPeriod);
            if (c <= 8)
                DrawBarCell(f, m, c, r, c >= hL, c == 0, c - 1, r, hue);
            else
                DrawBarCell(f, m, c, r, c <= 21 - hR, c >= 21, c + 1, r, hue);
        }
    }
}

// Sums of consecutive bands in groups of the given sizes, each ÷ 3.
std::array<int32_t, kKeyboardRows> GroupSums(const BandValues& bands,
                                             const std::array<int, kKeyboardRows>& sizes) {
    // Bands are taken in order, and a group stops early if the bands run out; each sum is taken in
    // 64 bits, divided by 3 and clamped to the int32 range.
    std::array<int32_t, kKeyboardRows> sums{};
    size_t band = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
        int64_t sum = 0;
        for (int k = 0; k < sizes[g] && band < bands.size(); ++k)
            sum += bands[band++];
        sums[g] = static_cast<int32_t>(std::clamp<int64_t>(sum / 3, INT32_MIN, INT32_MAX));
    }
    return sums;
}

// Rows use the six group sums in reverse, so row r takes group 5-r, with groups of 2, 3, 3, 4, 5
// and 7 bands. Bars grow right from column 0 up to w: a sum of 2000 scales to 0, giving w = 23 -
// 100·23/600 = 20, so columns 0 to 20 light, while a sum of 0 gives w = -3 and nothing lights.
void MusicMode5(const KeyboardFrame& f, const MusicColours& m, const BandValues& bands) {
    AdvancePhase(f);
    f.preview.colourIndex = StepPhase(Forward(f.light), 8, f.preview.colourIndex, 1);
    const auto sums = GroupSums(bands, {2, 3, 3, 4, 5, 7});
    for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r) {
        const int w = 23 - (MusicScale(sums[static_cast<size_t>(5 - r)], true) + 100) * 23 / 600;
        for (int c = 0; c < static_cast<int>(kKeyboardColumns); ++c) {
            const auto hue =
                static_cast<uint8_t>((f.preview.phase + 3 * (c + 1)) % kSpectrumPeriod);
            DrawBarCell(f, m, c, r, c <= w, c >= 21, c + 1, r, hue);
        }
    }
}

// Even rows light columns w to 22, growing left from the right edge; odd rows light columns 0 to
// 23-w, growing right. There is no +100 offset here: a sum of 1000 scales to 300 and gives w = 11,
// so even rows light 11 to 22 and odd rows light 0 to 12. In rainbow mode, the hue steps by 2 at
// each present LED of the row, starting from the phase.
void MusicMode6(const KeyboardFrame& f, const MusicColours& m, const BandValues& bands) {
    AdvancePhase(f);
    f.preview.colourIndex = StepPhase(Forward(f.light), kBandCount, f.preview.colourIndex, 1);
    const auto sums = GroupSums(bands, {2, 2, 3, 4, 5, 5});
    for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r) {
        const int w = MusicScale(sums[static_cast<size_t>(r)], true) * 23 / 600;
        const bool even = r % 2 == 0;
        uint8_t hue = f.preview.phase;
        for (int c = 0; c < static_cast<int>(kKeyboardColumns); ++c) {
            if (m.rainbow && HasLed(c, r))
                hue = static_cast<uint8_t>((hue + 2) % kSpectrumPeriod);
            if (even)
                DrawBarCell(f, m, c, r, c >= w, c <= 1, c - 1, r, hue);
            else
                DrawBarCell(f, m, c, r, c <= 23 - w, c >= 21, c + 1, r, hue);
        }
    }
}

// Bars as in mode 0, but drawn as pulses, with each column's band rotating with colourIndex. hold
// blocks a column until its row-5 LED has faded below 10; then the whole bar from row h down is
// set to full level with one hue and shows from the next frame. A cell decays when it is in the
// top row, has no LED above it, or the LED above it is below 5.
void MusicMode4(const KeyboardFrame& f, const MusicColours& m, const BandValues& bands) {
    AdvancePhase(f);
    if (f.s.musicFrames % 11 == 0)
        f.preview.colourIndex = StepPhase(Forward(f.light), kBandCount, f.preview.colourIndex, 0);
    for (int c = 0; c < static_cast<int>(kKeyboardColumns); ++c) {
        const size_t column = static_cast<size_t>(c);
        const int32_t value = bands[(f.preview.colourIndex + column + 1) % kBandCount];
        const int h = (MusicScale(value, false) + 100) * 6 / 600;
        const auto hue = static_cast<uint8_t>((f.preview.phase + 10 * (c + 1)) % kSpectrumPeriod);
        bool drawing = false;  // the bar is drawn whole once it starts
        for (int r = 0; r < static_cast<int>(kKeyboardRows); ++r) {
            if (f.s.hold[column] && LevelAt(f.s, c, 5) < kLitBelow)
                f.s.hold[column] = false;
            if (!HasLed(c, r))
                continue;
            const uint8_t led = KeyboardColumns()[column][static_cast<size_t>(r)];
            if (r == 0 || !HasLed(c, r - 1) || LevelAt(f.s, c, r - 1) < 5)
                f.s.level[led] = DecayKeyLevel(f.s.level[led], 29);
            ShowUnlit(f, m, led, m.rainbow ? SpectrumAt(f.s.colourIndex[led]) : m.foreground);
            if (r >= h && (!f.s.hold[column] || drawing)) {
                f.s.level[led] = kLevelFull;  // shown from the next frame
                f.s.colourIndex[led] = hue;
                f.s.hold[column] = true;
                drawing = true;
            }
        }
    }
}

// The average MusicScale over all bands, scaled to l = avg·20/600, sets both the phase step and
// the number of lit rings: rings below 20-l are full and the rest decay. For example, bands of
// 1000 all scale to 300 and give l = 10, so rings 0 to 9 light. Colours always come from the
// spectrum, 9 entries further on per ring.
void MusicMode3(const KeyboardFrame& f, const BandValues& bands) {
    int sum = 0;
    for (int32_t v : bands)
        sum += MusicScale(v, true);
    const int l = sum / static_cast<int>(kBandCount) * 20 / 600;
    f.preview.phase = StepPhase(Forward(f.light), kSpectrumPeriod, f.preview.phase,
                                static_cast<uint8_t>(std::clamp(l, 0, 255)));
    uint8_t hue = f.preview.phase;
    const uint8_t br = BrightnessOf(f.light.light);
    for (int k = 0; k < static_cast<int>(kRingCount); ++k) {
        hue = static_cast<uint8_t>((hue + 9) % kSpectrumPeriod);
        for (uint8_t led : KeyboardRings()[static_cast<size_t>(k)]) {
            if (!IsLed(led))
                continue;
            if (k < 20 - l) {
                f.s.level[led] = kLevelFull;
                f.s.colourIndex[led] = hue;
            } else {
                f.s.level[led] = DecayKeyLevel(f.s.level[led], 0);
            }
            SetLed(f.leds, led, SpectrumAt(f.s.colourIndex[led]), Scale(br, f.s.level[led]));
        }
    }
}

// Wave-driven like effect 8, but with music colours; the colour index moves 9 entries per frame,
// and faded LEDs show the background.
void MusicMode2(const KeyboardFrame& f, const MusicColours& m) {
    RenderWave(f.s, f.light.multiColor != 0);
    AdvanceWave(f.s);
    for (uint8_t led = 0; led < kKeyboardLedCount; ++led) {
        f.s.level[led] = DecayKeyLevel(f.s.level[led], 29);
        f.s.colourIndex[led] = StepPhase(true, kSpectrumPeriod, f.s.colourIndex[led], 9);
        ShowUnlit(f, m, led, m.rainbow ? SpectrumAt(f.s.colourIndex[led]) : m.foreground);
    }
}

// musicFrames counts only frames drawn by modes 0 to 6.
void StepEffect29(const KeyboardFrame& f, const KeyboardHostInput& host) {
    const MusicColours m = ColoursOf(host.audio);
    switch (host.audio.audioMode) {
        case 0:
            MusicMode0(f, m, host.bands);
            break;
        case 1:
            MusicMode1(f, m, host.bands);
            break;
        case 2:
            MusicMode2(f, m);
            break;
        case 3:
            MusicMode3(f, host.bands);
            break;
        case 4:
            MusicMode4(f, m, host.bands);
            break;
        case 5:
            MusicMode5(f, m, host.bands);
            break;
        case 6:
            MusicMode6(f, m, host.bands);
            break;
        default:
            return;  // other modes draw nothing
    }
    ++f.s.musicFrames;
}

}  // namespace

// Numbers not listed, including 0 and 19, are Custom.
KeyboardEffectKind KeyboardKindOf(uint8_t effect) {
    switch (effect) {
        case 4:
            return KeyboardEffectKind::Spectrum;
        case 5:
            return KeyboardEffectKind::Breathing;
        case 6:
            return KeyboardEffectKind::Static;
        case 23:
            return KeyboardEffectKind::Flash;
        case 26:
            return KeyboardEffectKind::BreathingFourColour;
        case 27:
            return KeyboardEffectKind::FlashFourColour;
        case 28:
            return KeyboardEffectKind::Off;
        case 1:
        case 2:
        case 3:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 20:
        case 21:
        case 22:
        case 24:
        case 25:
        case 29:
        case 30:
            return KeyboardEffectKind::Own;
        default:
            return KeyboardEffectKind::Custom;
    }
}

// Speed is capped at 4, so most effects get 5 at speed 0 and 1 at speed 4 or above. Effects 16 and
// 18 are fixed at 4, effect 29 at 2, and effect 30 and every Custom number at 1.
uint8_t KeyboardEffectThreshold(uint8_t effect, uint8_t speed) {
    const uint8_t level = speed > 4 ? 4 : speed;
    switch (effect) {
        case 16:
        case 18:
            return 4;
        case 29:
            return 2;  // the step runs once the counter exceeds 1
        case 30:
            return 1;  // 1 at speed 0, 0 (every pass) above
        default:
            break;
    }
    if (KeyboardKindOf(effect) == KeyboardEffectKind::Custom)
        return 1;
    return static_cast<uint8_t>(5 - level);
}

// True for exactly 6, 17, 20, 28 and 30.
bool KeyboardEffectIsSteady(uint8_t effect) {
    switch (effect) {
        case 6:
        case 17:
        case 20:
        case 28:
        case 30:
            return true;
        default:
            return false;
    }
}

// Clears only this state; the preview phase belongs to the frame's preview and is not reset here.
// hold starts out true.
void KeyboardEffectState::Reset() {
    level.fill(0);
    colourIndex.fill(0);
    counter.fill(0);
    state.fill(0);
    for (WaveRow& row : wave)
        row.fill(0);
    hold.fill(true);
    stage = 0;
    frameCounter = 0;
    musicFrames = 0;
}

// Uses POSIX random() modulo n, and an n of 0 gives 0; for n up to 256, the result fits in the
// byte.
uint8_t KeyboardEffectState::Random(uint32_t n) {
    return n == 0 ? uint8_t{0} : static_cast<uint8_t>(random() % n);
}

// Returns false, leaving the frame untouched, for the fixed kinds and every Custom number, since
// they have no step here.
bool RunKeyboardEffect(uint8_t effect, KeyboardFrame f, const KeyboardHostInput& host) {
    switch (effect) {
        case 1:
            StepEffect1(f);
            return true;
        case 2:
            StepEffect2(f);
            return true;
        case 3:
            StepEffect3(f);
            return true;
        case 7:
        case 25:
            StepEffect7(f);
            return true;
        case 8:
            StepEffect8(f);
            return true;
        case 9:
            StepEffect9(f);
            return true;
        case 10:
            StepEffect10(f);
            return true;
        case 11:
            StepEffect11(f);
            return true;
        case 12:
            StepEffect12(f);
            return true;
        case 13:
            StepEffect13(f);
            return true;
        case 14:
            StepEffect14(f);
            return true;
        case 15:
            Twinkle(f, true);
            return true;
        case 16:
            StepEffect16(f);
            return true;
        case 17:
            StepEffect17(f);
            return true;
        case 18:
            StepEffect18(f);
            return true;
        case 20:
            StepEffect20(f);
            return true;
        case 21:
            StepEffect21(f);
            return true;
        case 22:
            Twinkle(f, false);
            return true;
        case 24:
            StepEffect24(f);
            return true;
        case 29:
            StepEffect29(f, host);
            return true;
        case 30:
            StepEffect30(f, host);
            return true;
        default:
            return false;
    }
}

// ---- preparations ----

void PrepareEffect11(KeyboardEffectState& s) {
    // A running byte sum adds 33, or 97 when the sum lies between 160 and 222, wrapping at 256:
    // LEDs 0 to 4 get 33, 66, 99, 132 and 165, and LED 5 gets 165 + 97 - 256 = 6.
    uint8_t sum = 0;
    for (size_t key = 0; key < kKeyboardLedCount; ++key) {
        sum = static_cast<uint8_t>(sum + (sum < 160 || sum > 222 ? 33 : 97));
        s.colourIndex[key] = sum;
    }
}

void PrepareEffect13(KeyboardEffectState& s) {
    // Plants 0x40 in column 9 of every wave row, which matches the reseed check in StepEffect13.
    OrColumn(s, 9, 0x40);
}

// Effect 15 counts its twinkle in the level array, so the start values go there; each group g gets
// colour index 7·g.
void PrepareEffect15(KeyboardEffectState& s) {
    const auto& groups = KeyboardTwinkleGroups();
    for (size_t g = 0; g < kTwinkleGroups; ++g)
        for (size_t j = 0; j < 7; ++j)
            if (const uint8_t led = groups[g][j]; IsLed(led)) {
                s.level[led] = KeyboardTwinkleStarts()[6 * g + j];
                s.colourIndex[led] = static_cast<uint8_t>(7 * g);
            }
}

void PrepareEffect16(KeyboardEffectState& s) {
    // Plants bit 0 of column 1 in every wave row, which is the seed that StepEffect16 refreshes.
    OrColumn(s, 1, 0x01);
}

// Staggers the twinkle counters within a group, each LED sitting 35 below the previous one; when
// that would wrap below 0, the byte a - 98 is used instead, which keeps counters below 192. For
// group 0 this gives 157, 122, 87, 52, 17 and then 17 - 98 + 256 = 175; group g starts 8·g lower.
void PrepareEffect22(KeyboardEffectState& s) {
    const auto& groups = KeyboardTwinkleGroups();
    for (size_t g = 0; g < kTwinkleGroups; ++g) {
        auto a = static_cast<uint8_t>(192 - 8 * g);
        for (uint8_t led : groups[g]) {
            const auto minus35 = static_cast<uint8_t>(a - 35);
            const auto b = static_cast<uint8_t>(minus35 >= 192 ? a - 98 : minus35);
            if (IsLed(led)) {
                s.counter[led] = b;
                s.colourIndex[led] = static_cast<uint8_t>(7 * g);
            }
            a = b;
        }
    }
}

// Seeds only effects 11, 13, 15, 16 and 22; call it after Reset.
void PrepareKeyboardEffect(uint8_t effect, KeyboardEffectState& s) {
    switch (effect) {
        case 11:
            PrepareEffect11(s);
            break;
        case 13:
            PrepareEffect13(s);
            break;
        case 15:
            PrepareEffect15(s);
            break;
        case 16:
            PrepareEffect16(s);
            break;
        case 22:
            PrepareEffect22(s);
            break;
        default:
            break;
    }
}

// ---- wave buffer ----

void MarkWave(KeyboardEffectState& s, uint8_t led, uint8_t state) {
    // Only a press (state 1) marks the wave; the key's row bit is ORed into its column in all four
    // rows, so each row spreads it in its own direction.
    if (state != 1 || !IsLed(led))
        return;
    const KeyboardCell cell = KeyboardCellOf(led);
    if (cell.column < 0 || cell.row < 0)
        return;
    OrColumn(s, static_cast<size_t>(cell.column), static_cast<uint8_t>(1u << cell.row));
}

// Only bits 0 to 5 map to rows; higher bits in a column are never rendered.
void RenderWave(KeyboardEffectState& s, bool colourful) {
    for (size_t c = 0; c < kKeyboardColumns; ++c) {
        const uint8_t bits = ColumnBits(s, c);
        for (size_t r = 0; r < kKeyboardRows; ++r) {
            const uint8_t led = KeyboardColumns()[c][r];
            if (!(bits & (1u << r)) || !IsLed(led))
                continue;
            s.level[led] = kLevelFull;
            if (colourful)
                s.colourIndex[led] = s.Random(kSpectrumPeriod);
        }
    }
}

// Works from a snapshot, so each new cell reads its neighbours' old values. Row 0 spreads each
// mark up and one column left, row 1 up and right, row 2 down and right, and row 3 down and left.
// For example, bit 2 of column 5 in row 0 gives bit 1 in column 5 and bit 2 in column 4. Marks
// leave at the grid's sides, and bits shifted past bit 7 are dropped.
void AdvanceWave(KeyboardEffectState& s) {
    const auto before = s.wave;
    const WaveRow& a = before[0];
    const WaveRow& b = before[1];
    const WaveRow& c = before[2];
    const WaveRow& d = before[3];
    constexpr size_t last = kKeyboardColumns - 1;
    auto byte = [](unsigned v) { return static_cast<uint8_t>(v); };
    for (size_t k = 0; k < last; ++k) {
        s.wave[0][k] = byte(a[k] >> 1 | a[k + 1]);
        s.wave[3][k] = byte(d[k] << 1 | d[k + 1]);
    }
    s.wave[0][last] = byte(a[last] >> 1);
    s.wave[3][last] = byte(d[last] << 1);
    for (size_t k = 1; k <= last; ++k) {
        s.wave[1][k] = byte(b[k] >> 1 | b[k - 1]);
        s.wave[2][k] = byte(c[k] << 1 | c[k - 1]);
    }
    s.wave[1][0] = byte(b[0] >> 1);
    s.wave[2][0] = byte(c[0] << 1);
}

// Rows 0 and 2 are cleared; row 1 moves one column right and row 3 one column left, with zeros
// entering at the vacated end.
void ShiftWaveRows(KeyboardEffectState& s) {
    s.wave[0].fill(0);
    s.wave[2].fill(0);
    WaveRow& b = s.wave[1];
    std::copy_backward(b.begin(), b.end() - 1, b.end());
    b[0] = 0;
    WaveRow& d = s.wave[3];
    std::copy(d.begin() + 1, d.end(), d.begin());
    d[kKeyboardColumns - 1] = 0;
}

// ---- key reactions ----

namespace {

// The key's LED and its four neighbours in the column table.
std::array<uint8_t, 5> CrossOf(uint8_t led) {
    // Missing neighbours stay kKeyboardNoLed, and an LED outside the grid yields only itself.
    std::array<uint8_t, 5> cross;
    cross.fill(kKeyboardNoLed);
    cross[0] = led;
    const KeyboardCell cell = KeyboardCellOf(led);
    if (cell.column < 0)
        return cross;
    const int dc[] = {-1, 1, 0, 0};
    const int dr[] = {0, 0, -1, 1};
    for (size_t k = 0; k < 4; ++k) {
        const int c = cell.column + dc[k];
        const int r = cell.row + dr[k];
        if (HasLed(c, r))
            cross[k + 1] = KeyboardColumns()[static_cast<size_t>(c)][static_cast<size_t>(r)];
    }
    return cross;
}

}  // namespace

// All five LEDs share one random colour, and a press never leaves a lit LED below 128.
void ReactEffect25(KeyboardEffectState& s, uint8_t led) {
    const uint8_t colour = s.Random(kSpectrumPeriod);
    for (uint8_t k : CrossOf(led))
        if (IsLed(k)) {
            s.state[k] = 1;
            s.level[k] = std::max<uint8_t>(s.level[k], 128);
            s.colourIndex[k] = colour;
        }
}

// Marks the whole cross as released, so StepEffect7 fades it.
void ReleaseEffect25(KeyboardEffectState& s, uint8_t led) {
    for (uint8_t k : CrossOf(led))
        if (IsLed(k))
            s.state[k] = 2;
}

// Effect 7 lights the key alone with a random colour and records its state; effects 8 and 9 mark
// the wave on presses; effect 25 lights or releases the key's cross.
void KeyboardKeyEvent(uint8_t effect, KeyboardEffectState& s, uint8_t led, uint8_t state) {
    if (!IsLed(led))
        return;
    switch (effect) {
        case 25:
            if (state == 1)
                ReactEffect25(s, led);
            else if (state == 2)
                ReleaseEffect25(s, led);
            break;
        case 8:
        case 9:
            MarkWave(s, led, state);
            break;
        case 7:
            s.state[led] = state;
            s.level[led] = kLevelFull;
            s.colourIndex[led] = s.Random(kSpectrumPeriod);
            break;
        default:
            break;
    }
}

// Computed in 64 bits so that large values cannot overflow: 0 gives 600, 1000 gives 300, 2000
// gives 0, and 3000 gives -300, which floor500 replaces with 500. Other results are clamped to
// ±1,000,000.
int MusicScale(int32_t value, bool floor500) {
    const int64_t s = 600 - int64_t{value} * 600 / 2000;
    if (s < 0 && floor500)
        return 500;
    return static_cast<int>(std::clamp<int64_t>(s, -1'000'000, 1'000'000));
}
