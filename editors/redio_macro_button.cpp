/*
 * Paints a skin picture over the standard push-button look: SetRecordImage loads it and repaints,
 * and paintEvent adds it only when loading succeeded.
 */
#include "editors/redio_macro_button.h"

#include <QPainter>

#include <algorithm>

#include "editors/skin_image.h"

CRedioMacroButtonUI::CRedioMacroButtonUI(QWidget* parent) : QPushButton(parent) {}

void CRedioMacroButtonUI::SetRecordImage(const QString& image) {
    image_ = image;
    picture_ = LoadSkinImage(image);
    update();
}

void CRedioMacroButtonUI::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter p(this);
    // Square, at the left, as high as the button allows.
    const int side = std::min(height(), width()) - 8;
    if (side > 0)
        p.drawPixmap(QRect(4, (height() - side) / 2, side, side), picture_);
}
