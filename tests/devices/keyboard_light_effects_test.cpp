// The keyboard's own lighting steps: the layout tables, the thresholds, the
// wave buffer, the preparations, one frame of a few effects and the music
// modes, against values worked out by hand.
#include "devices/keyboard_light_effects.h"

#include <gtest/gtest.h>

#include <set>

#include "devices/light_tables.h"

namespace {

LightInfo Light(uint8_t effect, bool colourful, uint8_t fx = 1) {
    LightInfo l;
    l.selectItem = effect;
    l.light = 4;  // brightness 255
    l.multiColor = colourful;
    l.fx = fx;
    l.red = 200;
    l.green = 100;
    l.blue = 50;
    return l;
}

LedColour Led(Rgb c, uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

// A keyboard frame and its state, drawn one step at a time.
struct Bench {
    KeyboardEffectState s;
    PreviewState preview;
    LightInfo light;
    LedFrame leds = LedFrame(kKeyboardLedCount);
    KeyboardHostInput host;

    explicit Bench(LightInfo l) : light(l) {
        s.Reset();
        PrepareKeyboardEffect(l.selectItem, s);
    }
    void Step() {
        ASSERT_TRUE(RunKeyboardEffect(light.selectItem, {s, preview, light, leds}, host));
    }
    uint8_t At(int column, int row) const {
        return KeyboardColumns()[static_cast<size_t>(column)][static_cast<size_t>(row)];
    }
};

TEST(KeyboardLightTables, SnakeSweepAndDesignedTablesLightRealKeys) {
    const auto& snake = KeyboardSnake();
    std::set<uint8_t> seen;
    for (size_t k = 0; k < 107; ++k) {
        EXPECT_TRUE(IsLed(snake[k])) << k;
        EXPECT_TRUE(seen.insert(snake[k]).second) << "LED " << int{snake[k]} << " twice";
    }
    for (size_t k = 107; k < 126; ++k)
        EXPECT_EQ(snake[k], kKeyboardNoLed) << k;
    for (size_t k = 126; k < 170; ++k)
        EXPECT_EQ(snake[k], 0) << k;
    // The sweep: 0-15, then 17, ...; entry 105 is 74's "none" partner, 170 entries.
    const auto& sweep = KeyboardSweep();
    EXPECT_EQ(sweep[15], 15);
    EXPECT_EQ(sweep[16], 17);
    EXPECT_EQ(sweep[20], 41);
    EXPECT_EQ(sweep[61], 119);
    EXPECT_EQ(sweep[66], kKeyboardNoLed);
    EXPECT_EQ(sweep[109], 105);
    EXPECT_EQ(sweep[110], kKeyboardNoLed);
    EXPECT_EQ(sweep[126], 0);

    size_t lit = 0;
    for (const LedRow12& row : KeyboardPatternTable())
        for (uint8_t led : row)
            if (IsLed(led)) {
                ++lit;
                EXPECT_TRUE(KeyboardPositionHasKey(led)) << int{led};
            }
    EXPECT_GT(lit, 300u);  // every row but the entering and leaving ones lights keys
    EXPECT_GE(KeyboardSparkKeys().size(), 50u);
    for (uint8_t led : KeyboardSparkKeys())
        EXPECT_TRUE(KeyboardPositionHasKey(led)) << int{led};
}

TEST(KeyboardLightTables, ThresholdsBySpeed) {
    struct Case {
        uint8_t effect;
        std::array<uint8_t, 5> bySpeed;
    };
    const Case cases[] =
        {
            {1, {5, 4, 3, 2, 1}},  {6, {5, 4, 3, 2, 1}},  {16, {4, 4, 4, 4, 4}},
            {18, {4, 4, 4, 4, 4}}, {29, {2, 2, 2, 2, 2}}, {30, {1, 1, 1, 1, 1}},
            {19, {1, 1, 1, 1, 1}},  // no step of its own: the custom runner on every pass
        };
    for (const Case& c : cases)
        for (uint8_t speed = 0; speed < 5; ++speed)
            EXPECT_EQ(KeyboardEffectThreshold(c.effect, speed), c.bySpeed[speed])
                << "effect " << int{c.effect} << " speed " << int{speed};
    EXPECT_EQ(KeyboardKindOf(19), KeyboardEffectKind::Custom);
    EXPECT_EQ(KeyboardKindOf(0), KeyboardEffectKind::Custom);
    EXPECT_EQ(KeyboardKindOf(23), KeyboardEffectKind::Flash);
}

TEST(KeyboardWave, MarkOfLed51SpreadsOneStepInEachDirection) {
    KeyboardEffectState s;
    s.Reset();
    MarkWave(s, 51, 2);  // a key release marks nothing
    EXPECT_EQ(s.wave[0][10], 0);
    MarkWave(s, 51, 1);
    for (const WaveRow& row : s.wave)
        EXPECT_EQ(row[10], 0x04);  // column 10, row 2
    AdvanceWave(s);
    const uint8_t bit1 = 0x02, bit2 = 0x04, bit3 = 0x08;
    EXPECT_EQ(s.wave[0][10], bit1);
    EXPECT_EQ(s.wave[0][9], bit2);
    EXPECT_EQ(s.wave[1][10], bit1);
    EXPECT_EQ(s.wave[1][11], bit2);
    EXPECT_EQ(s.wave[2][10], bit3);
    EXPECT_EQ(s.wave[2][11], bit2);
    EXPECT_EQ(s.wave[3][10], bit3);
    EXPECT_EQ(s.wave[3][9], bit2);
    int others = 0;
    for (const WaveRow& row : s.wave)
        for (size_t c = 0; c < kKeyboardColumns; ++c)
            others += (c < 9 || c > 11) && row[c] != 0;
    EXPECT_EQ(others, 0);

    // Rendering lights the cells of every set bit.
    RenderWave(s, false);
    EXPECT_EQ(s.level[KeyboardColumns()[9][2]], 255);
    EXPECT_EQ(s.level[KeyboardColumns()[10][1]], 255);
    EXPECT_EQ(s.level[KeyboardColumns()[10][3]], 255);
    EXPECT_EQ(s.level[51], 0);  // the mark has moved on

    // The shift clears A and C, moves B right and D left.
    ShiftWaveRows(s);
    EXPECT_EQ(s.wave[0][10] | s.wave[0][9] | s.wave[2][10] | s.wave[2][11], 0);
    EXPECT_EQ(s.wave[1][11], bit1);
    EXPECT_EQ(s.wave[1][12], bit2);
    EXPECT_EQ(s.wave[3][9], bit3);
    EXPECT_EQ(s.wave[3][8], bit2);
}

TEST(KeyboardEffectPreparations, ColourIndexesAndCounters) {
    KeyboardEffectState s;
    s.Reset();
    PrepareEffect11(s);
    EXPECT_EQ(s.colourIndex[0], 33);
    EXPECT_EQ(s.colourIndex[1], 66);
    EXPECT_EQ(s.colourIndex[2], 99);
    EXPECT_EQ(s.colourIndex[4], 165);  // 132 + 33
    EXPECT_EQ(s.colourIndex[5], 6);    // 165 lies in 160-222: + 97, modulo 256

    s.Reset();
    PrepareEffect22(s);
    // Group 0: a = 192; its six "none" entries step a down: 157, 122, 87, 52,
    // 17, then 17 - 35 wraps past 192, so 17 - 98 = 175; LED 105 gets 140.
    EXPECT_EQ(s.counter[105], 140);
    EXPECT_EQ(s.colourIndex[105], 0);
    // Group 2: a = 176; the first entry has no LED (141), LED 0 gets 106.
    EXPECT_EQ(s.counter[0], 106);
    EXPECT_EQ(s.colourIndex[0], 14);

    s.Reset();
    PrepareEffect15(s);
    EXPECT_EQ(s.level[105], 72);   // group 0, entry 6: start[6]
    EXPECT_EQ(s.level[106], 120);  // group 1, entry 6: start[12]
    EXPECT_EQ(s.colourIndex[106], 7);
}

TEST(KeyboardEffectFrames, OneStepOfEachFamily) {
    const auto& spectrum = Spectrum();
    {  // column wave, colourful: phase 0 -> 1; column c shows spectrum[2 + 7c]
        Bench b(Light(1, true));
        b.Step();
        EXPECT_EQ(b.preview.phase, 1);
        EXPECT_EQ(b.leds[b.At(0, 5)], Led(spectrum[2], 255));
        EXPECT_EQ(b.leds[b.At(3, 1)], Led(spectrum[23], 255));
        EXPECT_EQ(b.leds[b.At(22, 4)], Led(spectrum[156], 255));
    }
    {  // column wave, one colour: alpha 255 × wave96[2 + 7c] ÷ 256
        Bench b(Light(1, false));
        b.Step();
        EXPECT_EQ(b.leds[b.At(0, 1)], Led({200, 100, 50}, 26));   // wave96[2] = 27
        EXPECT_EQ(b.leds[b.At(3, 1)], Led({200, 100, 50}, 108));  // wave96[23] = 109
    }
    {  // backward from 0: the phase wraps to 191 and row r shows spectrum[(192 + 24r) mod 192]
        Bench b(Light(12, true, 0));
        b.Step();
        EXPECT_EQ(b.preview.phase, 191);
        EXPECT_EQ(b.leds[b.At(5, 0)], Led(spectrum[0], 255));
        EXPECT_EQ(b.leds[b.At(5, 2)], Led(spectrum[48], 255));
    }
    {  // rings: ring r shows spectrum[phase + 7(r + 1)]
        Bench b(Light(18, true));
        b.Step();
        EXPECT_EQ(b.leds[51], Led(spectrum[8], 255));
        EXPECT_EQ(b.leds[118], Led(spectrum[85], 255));
    }
    {  // effect 11 after its preparation: every index + 1
        Bench b(Light(11, true));
        b.Step();
        EXPECT_EQ(b.leds[0], Led(spectrum[34], 255));
        EXPECT_EQ(b.leds[2], Led(spectrum[100], 255));
    }
    {  // one colour by ZZCCLedMode
        LightInfo l = Light(17, false);
        l.zzccLedMode = 2;
        Bench b(l);
        b.Step();
        EXPECT_EQ(b.leds[7], Led(spectrum[70], 255));
    }
    {  // sweep: LED 0 at 254, one decay step (-40), alpha 255 × 214 ÷ 256
        Bench b(Light(21, false));
        b.Step();
        EXPECT_EQ(b.preview.phase, 1);
        EXPECT_EQ(b.s.level[0], 214);
        EXPECT_EQ(b.leds[0], Led({200, 100, 50}, 213));
        EXPECT_EQ(b.leds[1].alpha, 0);
    }
    {  // sweep backward: from 0 the phase goes to 170, whose entry is past the table
        Bench b(Light(21, false, 0));
        b.Step();
        b.Step();
        EXPECT_EQ(b.preview.phase, 169);
        for (uint8_t level : b.s.level)
            EXPECT_EQ(level, 0);
    }
    {  // colour block
        Bench b(Light(30, false));
        b.host.colour = {0x1234510, 0x20, 0x130, 0, 0, 0};
        b.Step();
        EXPECT_EQ(b.leds[0], Led({0x10, 0x20, 0x30}, 255));
        EXPECT_EQ(b.leds[169], Led({0x10, 0x20, 0x30}, 255));
    }
    {  // reactive: a key down lights at 255, a release lets it fall by 5
        Bench b(Light(7, false));
        KeyboardKeyEvent(7, b.s, 40, 1);
        b.Step();
        EXPECT_EQ(b.leds[40], Led({200, 100, 50}, 254));
        KeyboardKeyEvent(7, b.s, 40, 2);
        b.Step();
        EXPECT_EQ(b.s.level[40], 250);
        EXPECT_EQ(b.leds[40].alpha, 249);
    }
    {  // effect 25: the key and its neighbours rise together and fall on release
        Bench b(Light(25, false));
        KeyboardKeyEvent(25, b.s, 51, 1);
        b.Step();
        for (int led : {51, 30, 72, 50, 52})
            EXPECT_EQ(b.s.level[static_cast<size_t>(led)], 143) << led;  // 128 + 15
        KeyboardKeyEvent(25, b.s, 51, 2);
        b.Step();
        EXPECT_EQ(b.s.level[52], 138);
    }
}

// Music: band values in, one frame out.
struct MusicBench : Bench {
    explicit MusicBench(uint8_t mode) : Bench(Light(29, false)) {
        host.audio.audioMode = mode;
        host.audio.bkColorB = 90;
        host.audio.fgColorR = 250;
    }
    bool Lit(int column, int row) const {
        const uint8_t led = At(column, row);
        return IsLed(led) && s.level[led] == 255;
    }
};

TEST(KeyboardMusic, BarsFromTheBandValues) {
    {  // mode 0, silence: nothing lit, the background once the levels are low
        MusicBench b(0);
        b.s.level[b.At(4, 3)] = 40;
        b.Step();
        for (int c = 0; c < 23; ++c)
            for (int r = 0; r < 6; ++r)
                EXPECT_FALSE(b.Lit(c, r)) << c << "," << r;
        EXPECT_EQ(b.leds[b.At(4, 3)], Led({250, 0, 0}, 29));  // 40 - 10 = 30, above 9
        EXPECT_EQ(b.leds[b.At(7, 2)], Led({0, 0, 90}, 255));
    }
    {  // mode 0, 2000 in band 4: rows 1 to 5 of column 4
        MusicBench b(0);
        b.host.bands[4] = 2000;
        b.Step();
        EXPECT_FALSE(b.Lit(4, 0));
        for (int r = 1; r < 6; ++r)
            EXPECT_TRUE(b.Lit(4, r)) << r;
        EXPECT_FALSE(b.Lit(5, 5));
        EXPECT_EQ(b.leds[b.At(4, 2)], Led({250, 0, 0}, 254));
    }
    // Mode 1, right bar of row 0 takes band 1: 2004 gives a negative scale,
    // counted as 500 (nearly silent: column 9 alone); 1999 lights columns 9 to 19
    // (19 has no LED in row 0).
    struct Case {
        int32_t value;
        int litRight;
    };
    for (const Case& c : {Case{2004, 1}, Case{1999, 10}, Case{0, 0}}) {
        MusicBench b(1);
        b.host.bands[1] = c.value;
        b.Step();
        int lit = 0;
        for (int col = 9; col < 23; ++col)
            lit += b.Lit(col, 0);
        EXPECT_EQ(lit, c.litRight) << c.value;
    }
    EXPECT_EQ(MusicScale(2004, true), 500);
    EXPECT_EQ(MusicScale(2004, false), -1);
    EXPECT_EQ(MusicScale(0, true), 600);
}

TEST(KeyboardMusic, BeatsRingsAndFallingBars) {
    {  // mode 2: a beat mark on LED 51 spreads through the wave buffer
        MusicBench b(2);
        MarkWave(b.s, kMusicBeatLed, 1);
        b.Step();
        EXPECT_EQ(b.s.level[51], 210);  // rendered at 255, one decay step of 45
        EXPECT_EQ(b.leds[51], Led({250, 0, 0}, 209));
        b.Step();
        EXPECT_EQ(b.s.level[b.At(9, 2)], 210);  // the spread reached the next column
    }
    {  // mode 3, loud: every ring lit in spectrum colours 9 apart
        MusicBench b(3);
        b.host.bands.fill(2000);
        b.Step();
        EXPECT_EQ(b.preview.phase, 0);  // L = 0
        EXPECT_EQ(b.leds[51], Led(Spectrum()[9], 254));
        EXPECT_EQ(b.leds[118], Led(Spectrum()[108], 254));
    }
    {  // mode 4: a bar is drawn whole while the bottom is dark, then held
        MusicBench b(4);
        b.host.bands[1] = 2000;  // column 0 uses band (offset + 1)
        b.s.hold.fill(false);
        b.Step();
        for (int r = 1; r < 6; ++r)
            EXPECT_TRUE(b.Lit(0, r)) << r;
        EXPECT_TRUE(b.s.hold[0]);
        b.host.bands[1] = 0;
        b.Step();
        EXPECT_LT(b.s.level[b.At(0, 1)], 255);  // drained from the top
        EXPECT_EQ(b.s.level[b.At(0, 5)], 255);
    }
}

}  // namespace
