// The keyboard's own lighting preview: its effect table and thresholds, the
// effect steps and their preparations, the wave buffer behind the ripple
// effects, the key reactions and the music lighting. Plain functions over
// state the device owns; no threads, no clock, no locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "devices/keyboard_light_tables.h"
#include "devices/preview_engine.h"
#include "profiles/profile_records.h"

inline constexpr size_t kBandCount = 25;
inline constexpr size_t kWaveRows = 4;
// The LED the beat detection of music mode 2 marks in the wave buffer.
inline constexpr uint8_t kMusicBeatLed = 51;
using BandValues = std::array<int32_t, kBandCount>;
using WaveRow = std::array<uint8_t, kKeyboardColumns>;

// What the keyboard's lighting pass plays for an effect number.
enum class KeyboardEffectKind : uint8_t {
    Own,                  // a step of this file (RunKeyboardEffect)
    Spectrum,             // 4
    Breathing,            // 5
    Static,               // 6
    Flash,                // 23
    BreathingFourColour,  // 26
    FlashFourColour,      // 27
    Off,                  // 28
    Custom,               // any number without a step: the custom step runner, every pass
};
KeyboardEffectKind KeyboardKindOf(uint8_t effect);
// Passes of the lighting thread between two steps of an effect at a speed
// level (0-4; above 4 counts as 4); 1 for the custom runner (every pass).
uint8_t KeyboardEffectThreshold(uint8_t effect, uint8_t speed);
// Effects whose every step draws the same frame while nothing else changes.
bool KeyboardEffectIsSteady(uint8_t effect);

// Per-key state and the buffers the keyboard's effects keep between frames.
// The preview phase and the band offset (the preview colour index) are the
// device's PreviewState.
struct KeyboardEffectState {
    std::array<uint8_t, kKeyboardLedCount> level{};
    std::array<uint8_t, kKeyboardLedCount> colourIndex{};
    std::array<uint8_t, kKeyboardLedCount> counter{};
    std::array<uint8_t, kKeyboardLedCount> state{};  // 1 key down, 2 key up
    std::array<WaveRow, kWaveRows> wave{};           // rows A, B, C, D; bit j = row j
    std::array<bool, kKeyboardColumns> hold{};       // music mode 4
    uint8_t stage = 0;                               // effect 14's stage
    uint8_t frameCounter = 0;                        // effect 13's frame counter
    uint32_t musicFrames = 0;                        // frames of music lighting drawn
    std::minstd_rand random{1};

    // The reset when an effect is applied: per-key arrays, wave rows and
    // counters cleared, every hold flag set (the generator goes on).
    void Reset();
    // A random number in [0, n).
    uint8_t Random(uint32_t n);
};

// One frame of the keyboard: its state, the preview phase and colour index,
// the light mirror, and the LED records (170; indexes past the frame are skipped).
struct KeyboardFrame {
    KeyboardEffectState& s;
    PreviewState& preview;
    const LightInfo& light;
    LedFrame& leds;
};

// What the host-driven effects draw from.
struct KeyboardHostInput {
    AudioLightInfo audio;
    BandValues bands{};               // a copy of the stored band values
    std::array<int32_t, 6> colour{};  // effect 30: low bytes of the first three are r, g, b
};

// Runs the step of an Own effect; false for an effect that has none.
bool RunKeyboardEffect(uint8_t effect, KeyboardFrame f, const KeyboardHostInput& host);

// ---- preparations (run when an effect is applied, after Reset) ----
void PrepareEffect11(KeyboardEffectState& s);
void PrepareEffect13(KeyboardEffectState& s);
void PrepareEffect15(KeyboardEffectState& s);
void PrepareEffect16(KeyboardEffectState& s);
void PrepareEffect22(KeyboardEffectState& s);
// The preparation of `effect`, if it has one.
void PrepareKeyboardEffect(uint8_t effect, KeyboardEffectState& s);

// ---- wave buffer ----
// Only for state 1: the first column (in order) and row holding `led` in the
// column table get that row's bit in that column of all four rows.
void MarkWave(KeyboardEffectState& s, uint8_t led, uint8_t state);
// Every set bit lights its LED (level 255; a random colour index when colourful).
void RenderWave(KeyboardEffectState& s, bool colourful);
// One step of the spread: A left and up, B right and up, C right and down, D left and down.
void AdvanceWave(KeyboardEffectState& s);
// Rows A and C cleared, B one column right, D one column left.
void ShiftWaveRows(KeyboardEffectState& s);

// ---- key reactions (the reactive effects 7, 8, 9 and 25) ----
// `led`: the key's LED; state 1 down, 2 up. Effects without a reaction ignore it.
void KeyboardKeyEvent(uint8_t effect, KeyboardEffectState& s, uint8_t led, uint8_t state);
// Effect 25: the key and its four neighbours in the column table rise
// together in one random colour, and fall when the key is released.
void ReactEffect25(KeyboardEffectState& s, uint8_t led);
void ReleaseEffect25(KeyboardEffectState& s, uint8_t led);

// ---- music lighting ----
// The scale of one band value: 600 at silence, 0 at 2000; with `floor500` a
// negative result counts as 500.
int MusicScale(int32_t value, bool floor500);
