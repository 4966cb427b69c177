/*
 * Paints a list of labelled values either as a pie or as columns. Add and Clear change the items,
 * and SetView picks the kind: only "histogram", in any case, gives columns. The image setters load
 * skin pixmaps for the shadow strip and the column fill. Each setter requests a repaint.
 * paintEvent reserves room at the bottom for the caption line and the shadow strip, then hands the
 * remaining area to PaintPie or PaintColumns.
 */
#include "editors/chart_view.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "editors/skin_image.h"

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent) {}

void CChartViewUI::Add(const QString& text, double value) {
    // A negative or undefined value has no share of a pie or a column.
    items_.push_back({text, std::isfinite(value) ? std::max(0.0, value) : 0.0});
    update();
}

void CChartViewUI::Clear() {
    items_.clear();
    update();
}

void CChartViewUI::SetView(const QString& view) {
    kind_ = view.compare("histogram", Qt::CaseInsensitive) == 0 ? Kind::Histogram : Kind::Pie;
    update();
}

void CChartViewUI::SetShadowImage(const QString& image) {
    shadowImage_ = image;
    shadow_ = LoadSkinImage(image);
    update();
}

void CChartViewUI::SetPillarImage(const QString& image) {
    pillarImage_ = image;
    pillar_ = LoadSkinImage(image);
    update();
}

// Colours repeat by index, so the seventh item gets the first colour again.
QColor CChartViewUI::ItemColour(size_t n) {
    static const std::array<QColor, 6> colours = {
        QColor(0xE5, 0x39, 0x35), QColor(0x1E, 0x88, 0xE5), QColor(0x43, 0xA0, 0x47),
        QColor(0xFB, 0x8C, 0x00), QColor(0x8E, 0x24, 0xAA), QColor(0x00, 0xAC, 0xC1)};
    return colours[n % colours.size()];
}

void CChartViewUI::paintEvent(QPaintEvent*) {
    if (items_.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int textHeight = showText_ ? fontMetrics().height() + 4 : 0;
    // A 2-pixel margin all round, with the caption height and the shadow strip also taken off the
    // bottom.
    const QRect area = rect().adjusted(2, 2, -2, -2 - textHeight - shadowHeight_);
    if (kind_ == Kind::Pie)
        PaintPie(p, area);
    else
        PaintColumns(p, area);
    if (!shadow_.isNull() && shadowHeight_ > 0)
        p.drawPixmap(QRect(area.left(), area.bottom() + 1, area.width(), shadowHeight_), shadow_);
}

void CChartViewUI::PaintPie(QPainter& p, const QRect& area) {
    double total = 0;
    for (const ChartItem& item : items_)
        total += item.value;
    // With all values zero there is no share to draw, and the caption is skipped too.
    if (total <= 0)
        return;
    const int side = std::min(area.width(), area.height());
    const QRect circle(area.center().x() - side / 2, area.top(), side, side);
    // Qt angles are in sixteenths of a degree, and a negative span turns clockwise. With values 1
    // and 3 (total 4), the spans are -1440 (90°) and -4320 (270°).
    int start = 90 * 16;  // from twelve o'clock, clockwise
    p.setPen(Qt::NoPen);
    for (size_t n = 0; n < items_.size(); ++n) {
        const int span = -static_cast<int>(std::lround(items_[n].value / total * 360 * 16));
        p.setBrush(ItemColour(n));
        p.drawPie(circle, start, span);
        start += span;
    }
    if (showText_) {
        p.setPen(palette().color(QPalette::WindowText));
        QStringList texts;
        for (const ChartItem& item : items_)
            texts << item.text;
        p.drawText(QRect(rect().left(), area.bottom() + 2 + shadowHeight_, width(),
                         fontMetrics().height() + 2),
                   Qt::AlignCenter, texts.join("  "));
    }
}

void CChartViewUI::PaintColumns(QPainter& p, const QRect& area) {
    double highest = 0;
    for (const ChartItem& item : items_)
        highest = std::max(highest, item.value);
    const int count = static_cast<int>(items_.size());
    const int slot = std::max(1, area.width() / count);
    for (int n = 0; n < count; ++n) {
        const ChartItem& item = items_[static_cast<size_t>(n)];
        // The highest value fills the area's height. With a height of 100 and values 2 and 5, the
        // columns are 40 and 100 pixels.
        const int h = highest > 0 ? static_cast<int>(area.height() * item.value / highest) : 0;
        const int w = std::min(pillarWidth_, slot);
        // Each column is centred in its slot and grows upward from the area's bottom edge.
        const QRect column(area.left() + n * slot + (slot - w) / 2, area.bottom() + 1 - h, w, h);
        if (!pillar_.isNull())
            p.drawPixmap(column, pillar_);
        else
            p.fillRect(column, ItemColour(static_cast<size_t>(n)));
        if (showText_) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(area.left() + n * slot, area.bottom() + 2 + shadowHeight_, slot,
                             fontMetrics().height() + 2),
                       Qt::AlignCenter, item.text);
        }
    }
}
