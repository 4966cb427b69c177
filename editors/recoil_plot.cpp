/*
 * Draws a gun's recoil path fitted inside a 14-pixel margin, with dashed axes through the start
 * point, a large dot at the start, a small dot at each later point and a bigger dot for the
 * current shot. SetPath and SetCurrentShot only store their value and schedule a repaint.
 * paintEvent works out all the geometry again from the stored path on each paint.
 */
#include "editors/recoil_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

CRecoilPlotUI::CRecoilPlotUI(QWidget* parent) : QWidget(parent) {
    setObjectName("shoot_recoil_plot");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CRecoilPlotUI::SetPath(std::vector<PathPoint> path) {
    path_ = std::move(path);
    update();
}

void CRecoilPlotUI::SetCurrentShot(int shot) {
    current_ = shot;
    update();
}

void CRecoilPlotUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(14, 14, -14, -14);
    // Nothing is drawn when the path is empty or the widget is 28 pixels or less in either
    // direction.
    if (path_.empty() || area.width() <= 0 || area.height() <= 0)
        return;
    // One scale for both axes, so the curve keeps its shape; the start at the
    // top, centred across.
    int maxX = 1, maxY = 1, minY = 0;
    // Starting maxX and maxY at 1 and minY at 0 keeps both spans non-zero and keeps y = 0 inside
    // the area, so the horizontal axis always falls within it.
    for (const PathPoint& pt : path_) {
        maxX = std::max(maxX, std::abs(pt.x));
        maxY = std::max(maxY, pt.y);
        minY = std::min(minY, pt.y);
    }
    const double spanX = 2.0 * maxX, spanY = double(maxY - minY);
    // For example, a 272 by 272 area with x within ±20 and y from 0 to 136 gives min(272/40,
    // 272/136) = 2 pixels per unit.
    const double scale = std::min(area.width() / spanX, area.height() / std::max(spanY, 1.0));
    const double originX = area.center().x();
    // A negative minY moves the origin down so the smallest y lands on the top edge; y grows
    // downwards, as on screen.
    const double originY = area.top() - minY * scale;
    auto at = [&](const PathPoint& pt) {
        return QPointF(originX + pt.x * scale, originY + pt.y * scale);
    };

    const QColor grid = palette().color(QPalette::Mid);
    p.setPen(QPen(grid, 1, Qt::DashLine));
    p.drawLine(QPointF(originX, area.top()), QPointF(originX, area.bottom()));
    p.drawLine(QPointF(area.left(), originY), QPointF(area.right(), originY));

    QPainterPath curve(at(path_.front()));
    for (size_t i = 1; i < path_.size(); ++i)
        curve.lineTo(at(path_[i]));
    const QColor line(0x00, 0xd4, 0xff);
    p.setPen(QPen(line, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    p.drawEllipse(at(path_.front()), 4, 4);
    p.setBrush(line);
    for (size_t i = 1; i < path_.size(); ++i)
        p.drawEllipse(at(path_[i]), 2.5, 2.5);
    // The current shot: where the cursor is after it.
    const size_t marked = static_cast<size_t>(current_ + 1);
    if (current_ >= 0 && marked < path_.size()) {
        p.setBrush(QColor(0xff, 0x8a, 0x00));
        p.drawEllipse(at(path_[marked]), 5.5, 5.5);
    }
}
