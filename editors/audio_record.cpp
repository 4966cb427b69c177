/*
 * Stores the levels of CAudioRecordUI and paints each as a black bar rising from just above the
 * control's bottom; each setter requests a repaint.
 */
#include "editors/audio_record.h"

#include <QPainter>

#include <algorithm>

CAudioRecordUI::CAudioRecordUI(QWidget* parent) : QLabel(parent) {}

void CAudioRecordUI::SetLevels(const std::array<int32_t, kLevelCount>& levels) {
    levels_ = levels;
    update();
}

void CAudioRecordUI::SetLevel(int index, int32_t level) {
    if (index < 0 || index >= kLevelCount)
        return;
    levels_[static_cast<size_t>(index)] = level;
    update();
}

void CAudioRecordUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int h = height();
    // Bars sit every second pixel, so a narrow control shows only its first width/2 levels.
    for (int k = 0; k < kLevelCount && 2 * k < width(); ++k) {
        // A level outside 0..8192 is held to the control.
        const int32_t level = std::clamp<int32_t>(levels_[static_cast<size_t>(k)], 0, kFullLevel);
        // Height 100, level 4096 gives top 50 and rows 50 to 98; level 0 gives top 100, below the
        // bottom, so nothing is drawn.
        const int top =
            static_cast<int>(static_cast<long long>(h) * (kFullLevel - level) / kFullLevel);
        const int bottom = h - 2;  // one pixel above the bottom
        if (top <= bottom)
            p.fillRect(2 * k, top, 1, bottom - top + 1, QColor(0, 0, 0));
    }
}
