/*
 * Draws a colour field and turns pointer positions into opaque 0xAARRGGBB colours. paintEvent
 * paints a hue gradient across the upper field, shades it from white at the top to black at the
 * bottom, and fills the bottom kGreyStrip pixels with a black-to-white strip; ColourAt computes
 * the colour for a point from the same geometry. A left click or drag goes through Pick, which
 * moves the marker and emits colorChanged only when the colour differs. SetSelectColor stores a
 * colour quietly and hides the marker.
 */
#include "editors/color_palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kGreyStrip = 14;  // pixels at the bottom: black to white

}  // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 60);
    setCursor(Qt::CrossCursor);
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
    colour_ = argb;
    marker_ = {-1, -1};
    update();
}

uint32_t CColorPaletteUI::ColourAt(QPoint p) const {
    const int w = std::max(1, width() - 1);
    const int x = std::clamp(p.x(), 0, w);
    const int fieldHeight = std::max(1, height() - kGreyStrip);
    QColor c;
    if (p.y() >= fieldHeight) {
        // In the grey strip, a width of 201 (w = 200) and x = 100 give v = 127.
        const int v = 255 * x / w;
        c = QColor(v, v, v);
    } else {
        const int y = std::clamp(p.y(), 0, fieldHeight - 1);
        // At width 201 and height 114 (a field of 100 rows), x = 100 and y = 0 give hue 179.5 and
        // lightness 0.92; y = 99 gives lightness 0.08.
        const double hue = 359.0 * x / w;
        // Top: light, middle: full colour, bottom: dark.
        const double lightness = 0.92 - 0.84 * y / std::max(1, fieldHeight - 1);
        c = QColor::fromHslF(static_cast<float>(hue / 360.0), 1.0f, static_cast<float>(lightness));
    }
    // Alpha is forced to 0xFF whatever the colour.
    return 0xFF000000u | static_cast<uint32_t>(c.rgb() & 0xFFFFFF);
}

void CColorPaletteUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int fieldHeight = std::max(1, height() - kGreyStrip);
    QLinearGradient hues(0, 0, width(), 0);
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHslF(static_cast<float>(i % 6) / 6.0f, 1.0f, 0.5f));
    p.fillRect(0, 0, width(), fieldHeight, hues);
    QLinearGradient shade(0, 0, 0, fieldHeight);
    shade.setColorAt(0, QColor(255, 255, 255, 215));
    shade.setColorAt(0.5, QColor(255, 255, 255, 0));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 215));
    p.fillRect(0, 0, width(), fieldHeight, shade);
    QLinearGradient grey(0, 0, width(), 0);
    grey.setColorAt(0, Qt::black);
    grey.setColorAt(1, Qt::white);
    p.fillRect(0, fieldHeight, width(), height() - fieldHeight, grey);
    if (marker_.x() >= 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(marker_, 5, 5);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(marker_, 7, 7);
    }
}

void CColorPaletteUI::Pick(QPoint p) {
    const QPoint inside(std::clamp(p.x(), 0, width() - 1), std::clamp(p.y(), 0, height() - 1));
    const uint32_t picked = ColourAt(inside);
    marker_ = inside;
    update();
    // The marker follows the pointer even when the colour is unchanged; only a new colour is
    // signalled.
    if (picked == colour_)
        return;
    colour_ = picked;
    emit colorChanged(colour_);
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Pick(event->position().toPoint());
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        Pick(event->position().toPoint());
}
