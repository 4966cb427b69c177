// The keyboard's beat in music mode 2: the louder the 25 band levels, the
// larger the step added to one accumulator; past 70 it restarts and a key
// wave starts.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kBeatThreshold = 70;

class AudioBeat {
  public:
    // 0 (silence) to 25 (every level 2000). A level above 2000 counts as
    // 500 of 600 towards silence, as the keyboard's scale has it.
    static int Step(std::span<const int32_t> levels);
    // Adds the step of `levels` (the first 25 values); true when the
    // accumulator went past kBeatThreshold (it is then 0 again).
    bool Feed(std::span<const int32_t> levels);
    int Accumulator() const { return accumulator_; }

  private:
    int accumulator_ = 0;
};
