/*
 * Keeps two copies of one effect's steps: read_, as loaded or last saved, and steps_, the working
 * copy, so Changed compares them and Cancel copies read_ back. Step edits go through Current, the
 * selected step or null, so each setter fails without a selection. Begin, Cancel, AddStep,
 * RemoveStep and End leave selected_ as an index inside steps_, or -1 when there is none.
 */
#include "devices/custom_effect_editor.h"

#include <algorithm>
#include <utility>

#include "devices/light_editor.h"

EffectStep DefaultCustomStep() {
    EffectStep s;
    s.mode = 1;
    s.brightness = kLightLevelMax;
    s.speed = 2;
    s.red = s.green = s.blue = 255;
    s.time = 1000;
    return s;
}

void CustomEffectEditor::Begin(int effect, std::vector<EffectStep> steps) {
    effect_ = effect;
    read_ = std::move(steps);
    steps_ = read_;
    selected_ = steps_.empty() ? -1 : 0;
}

void CustomEffectEditor::End() {
    effect_ = -1;
    steps_.clear();
    read_.clear();
    selected_ = -1;
}

void CustomEffectEditor::Cancel() {
    steps_ = read_;
    // The selection stays where it was when it can, clamped into the restored list: 4 with three
    // restored steps becomes 2, and -1 with steps present becomes 0.
    selected_ = steps_.empty() ? -1 : std::min(std::max(selected_, 0), int(steps_.size()) - 1);
}

bool CustomEffectEditor::SelectStep(int index) {
    if (index < 0 || static_cast<size_t>(index) >= steps_.size())
        return false;
    selected_ = index;
    return true;
}

const EffectStep* CustomEffectEditor::Selected() const {
    return selected_ >= 0 && static_cast<size_t>(selected_) < steps_.size() ? &steps_[selected_]
                                                                            : nullptr;
}

EffectStep* CustomEffectEditor::Current() {
    // The setters share Selected's bounds check; the step lives in the non-const steps_, so
    // writing through the cast pointer is valid.
    return const_cast<EffectStep*>(Selected());
}

bool CustomEffectEditor::AddStep() {
    if (effect_ < 0)
        return false;
    // With a selection, a copy of it goes right after it; without one, the default step is
    // appended at the end.
    const EffectStep step = Selected() ? *Selected() : DefaultCustomStep();
    const auto at = Selected() ? selected_ + 1 : static_cast<int>(steps_.size());
    steps_.insert(steps_.begin() + at, step);
    selected_ = at;
    return true;
}

bool CustomEffectEditor::RemoveStep() {
    // An effect keeps at least one step.
    if (!Selected() || steps_.size() <= 1)
        return false;
    steps_.erase(steps_.begin() + selected_);
    // After erasing the last step the selection moves to the new last one; otherwise the same
    // index now selects the following step.
    selected_ = std::min(selected_, static_cast<int>(steps_.size()) - 1);
    return true;
}

bool CustomEffectEditor::MoveUp() {
    if (!Selected() || selected_ == 0)
        return false;
    std::swap(steps_[selected_], steps_[selected_ - 1]);
    --selected_;
    return true;
}

bool CustomEffectEditor::MoveDown() {
    if (!Selected() || static_cast<size_t>(selected_) + 1 >= steps_.size())
        return false;
    std::swap(steps_[selected_], steps_[selected_ + 1]);
    ++selected_;
    return true;
}

bool CustomEffectEditor::SetMode(uint8_t mode) {
    EffectStep* s = Current();
    // Only modes in kStepModes are accepted, so mode 3 is refused.
    if (!s || std::find(std::begin(kStepModes), std::end(kStepModes), mode) == std::end(kStepModes))
        return false;
    s->mode = mode;
    return true;
}

bool CustomEffectEditor::SetBrightness(int level) {
    EffectStep* s = Current();
    if (!s || level < 0 || level > kLightLevelMax)
        return false;
    s->brightness = static_cast<uint8_t>(level);
    return true;
}

bool CustomEffectEditor::SetSpeed(int level) {
    EffectStep* s = Current();
    if (!s || level < 0 || level > kLightLevelMax)
        return false;
    s->speed = static_cast<uint8_t>(level);
    return true;
}

bool CustomEffectEditor::SetDirection(int direction) {
    EffectStep* s = Current();
    if (!s || direction < 0 || direction > 1)
        return false;
    s->direction = static_cast<uint8_t>(direction);
    return true;
}

bool CustomEffectEditor::SetMultiColour(bool on) {
    EffectStep* s = Current();
    if (!s)
        return false;
    s->multiColor = on ? 1 : 0;
    return true;
}

bool CustomEffectEditor::SetColour(uint32_t argb) {
    EffectStep* s = Current();
    if (!s)
        return false;
    // The three low bytes of argb become red, green and blue, and alpha is ignored: 0xFF336699
    // gives 0x33, 0x66, 0x99.
    s->red = static_cast<uint8_t>(argb >> 16);
    s->green = static_cast<uint8_t>(argb >> 8);
    s->blue = static_cast<uint8_t>(argb);
    s->multiColor = 0;
    return true;
}

bool CustomEffectEditor::SetTime(int ms) {
    EffectStep* s = Current();
    if (!s || ms < kStepTimeMinMs || ms > kStepTimeMaxMs)
        return false;
    s->time = ms;
    return true;
}
