// The steps of one user-defined effect as the lighting panel edits them: a
// working copy of the steps read from its file, changed step by step and
// handed back whole when saved (or dropped when cancelled). Toolkit-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "profiles/profile_records.h"

// The step modes the runner draws, in the order the editor lists them.
inline constexpr uint8_t kStepModes[] = {1, 0, 2, 4, 5};  // static, breathing, flash, wave, cycle
inline constexpr int kStepTimeMinMs = 100;
inline constexpr int kStepTimeMaxMs = 3'600'000;

// A new effect's one step: static white at full brightness for a second.
EffectStep DefaultCustomStep();

class CustomEffectEditor {
  public:
    // Starts editing effect `effect` (its place in the library row) with the
    // steps read from its file; the first step is selected.
    void Begin(int effect, std::vector<EffectStep> steps);
    // Nothing is edited any more.
    void End();
    int Effect() const { return effect_; }  // -1 while nothing is edited
    const std::vector<EffectStep>& Steps() const { return steps_; }
    bool Changed() const { return steps_ != read_; }
    // Back to the steps as read.
    void Cancel();
    // The steps were written: they are what is read from now on.
    void Saved() { read_ = steps_; }

    int SelectedStep() const { return selected_; }
    bool SelectStep(int index);
    const EffectStep* Selected() const;

    // A copy of the selected step (the default step in an empty list) after
    // it, selected.
    bool AddStep();
    // The last step stays: an effect without steps draws nothing.
    bool RemoveStep();
    bool MoveUp();
    bool MoveDown();

    // Edits of the selected step; false (nothing changed) without a selected
    // step or for a value out of range.
    bool SetMode(uint8_t mode);
    bool SetBrightness(int level);
    bool SetSpeed(int level);
    bool SetDirection(int direction);  // 0 or 1
    bool SetMultiColour(bool on);
    bool SetColour(uint32_t argb);  // single colour from then on
    bool SetTime(int ms);

  private:
    EffectStep* Current();

    int effect_ = -1;
    std::vector<EffectStep> steps_;
    std::vector<EffectStep> read_;
    int selected_ = -1;
};
