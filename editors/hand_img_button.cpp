/*
 * Two skin buttons paint a picture over their own button look and emit controlNotify("msenter") or
 * controlNotify("msleave") when hovered. The plain button stretches its hand image over itself.
 * The select button keeps source_, a rectangle into its picture. Fit sizes and clamps source_ to
 * the control, mouse drags move source_ within the picture, and RebuildText writes the shown part
 * into current_ as image text.
 */
#include "editors/hand_img_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

#include "editors/skin_image.h"

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
}

void CHandImgButtonUI::SetHandImage(const QString& image) {
    handImage_ = image;
    hand_ = LoadSkinImage(image);
    update();
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (hand_.isNull())
        return;
    QPainter p(this);
    // The image is scaled to the button's full rect, whatever the image's own size.
    p.drawPixmap(rect(), hand_);
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    hot_ = true;
    update();
    emit controlNotify("msenter");
}

void CHandImgButtonUI::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hot_ = false;
    update();
    emit controlNotify("msleave");
}

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
}

void CHandImgSelectButtonUI::SetHandImage(const QString& image) {
    handImage_ = image;
    picture_ = LoadSkinImage(image);
    source_ = QRect();  // a new picture shows its top-left part
    Fit();
}

void CHandImgSelectButtonUI::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    source_ = QRect();
    Fit();
}

void CHandImgSelectButtonUI::Fit() {
    // Larger when either side of the picture exceeds the control; a null picture never counts as
    // larger, so it can't be dragged.
    larger_ = !picture_.isNull() && (width() < picture_.width() || height() < picture_.height());
    if (larger_) {
        // The part shown keeps its place (a new size only changes how much
        // is shown), within the picture.
        const QPoint at = source_.isValid() ? source_.topLeft() : QPoint(0, 0);
        const int w = std::min(width(), picture_.width());
        const int h = std::min(height(), picture_.height());
        // For a 400x300 picture in a 100x100 control, a kept top-left of (350,50) becomes
        // (300,50): x is clamped to 0..300 so the part stays inside.
        source_ = QRect(std::clamp(at.x(), 0, picture_.width() - w),
                        std::clamp(at.y(), 0, picture_.height() - h), w, h);
        RebuildText();
    } else {
        // When the picture fits, current_ is the bare file name with no source part.
        source_ = rect();
        current_ = handImage_;
    }
    update();
}

void CHandImgSelectButtonUI::RebuildText() {
    // Written as left,top,right,bottom, where right and bottom lie just past the part: 100x80 at
    // (30,10) gives '30,10,130,90'.
    current_ = QString("file='%1' source='%2,%3,%4,%5'")
                   .arg(handImage_)
                   .arg(source_.left())
                   .arg(source_.top())
                   .arg(source_.left() + source_.width())
                   .arg(source_.top() + source_.height());
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    Fit();
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (larger_)
        p.drawPixmap(QRect(QPoint(0, 0), source_.size()), picture_, source_);
    else
        p.drawPixmap(rect(), picture_);
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled()) {
        dragging_ = true;
        last_ = event->position().toPoint();
    }
}

void CHandImgSelectButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    QPushButton::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // The second press of a double click arrives here, not in mousePressEvent, so it must
        // start a drag too.
        dragging_ = true;
        last_ = event->position().toPoint();
    }
}

void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (!dragging_ || !larger_)
        return;
    const QPoint at = event->position().toPoint();
    // The picture moves with the mouse: the part shown moves against it.
    const int dx = std::clamp(last_.x() - at.x(), -source_.left(),
                              picture_.width() - (source_.left() + source_.width()));
    const int dy = std::clamp(last_.y() - at.y(), -source_.top(),
                              picture_.height() - (source_.top() + source_.height()));
    source_.translate(dx, dy);
    last_ = at;
    RebuildText();
    update();
}

void CHandImgSelectButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    // Any button's release ends the drag.
    dragging_ = false;
}

void CHandImgSelectButtonUI::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    hot_ = true;
    emit controlNotify("msenter");
}

void CHandImgSelectButtonUI::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hot_ = false;
    emit controlNotify("msleave");
}
