/*
 * Draws the equaliser's response as a curve. SetGains stores the gains and repaints only when they
 * differ. paintEvent maps frequency logarithmically to x and gain linearly to y, draws dB and band
 * grid lines, then draws the curve sampled from EqResponseDb.
 */
#include "editors/eq_curve.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "devices/eq_response.h"

namespace {

constexpr double kLowHz = 20, kHighHz = 20000, kRangeDb = 20;
constexpr int kPoints = 160;

}  // namespace

CEqCurveUI::CEqCurveUI(QWidget* parent) : QWidget(parent), gains_(10, 0) {
    setMinimumSize(200, 100);
}

void CEqCurveUI::SetGains(const std::vector<int>& gains) {
    if (gains == gains_)
        return;
    gains_ = gains;
    update();
}

void CEqCurveUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    const QColor text = palette().color(QPalette::WindowText);
    QColor grid = text;
    grid.setAlpha(50);
    auto xOf = [&](double hz) {
        // 20 Hz maps to the left edge and 20000 Hz to the right; 632 Hz lands near the middle,
        // since log(632/20)/log(1000) ≈ 0.5.
        return r.left() + r.width() * std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
    };
    auto yOf = [&](double db) {
        // Gains beyond ±20 dB are pinned to the top or bottom edge instead of being drawn outside
        // the widget.
        const double clamped = std::max(-kRangeDb, std::min(kRangeDb, db));
        return r.center().y() - clamped / kRangeDb * r.height() / 2;
    };
    p.setPen(QPen(grid, 1));
    for (double db : {-kRangeDb, -10.0, 0.0, 10.0, kRangeDb})
        p.drawLine(QPointF(r.left(), yOf(db)), QPointF(r.right(), yOf(db)));
    for (double hz : kEqBandHz)
        p.drawLine(QPointF(xOf(hz), r.top()), QPointF(xOf(hz), r.bottom()));
    QPainterPath path;
    for (int i = 0; i <= kPoints; ++i) {
        // The 161 samples are evenly spaced on the log axis, so i = 80 gives 20·1000^0.5 ≈ 632 Hz.
        const double hz = kLowHz * std::pow(kHighHz / kLowHz, static_cast<double>(i) / kPoints);
        const QPointF point(xOf(hz), yOf(EqResponseDb(gains_, hz)));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawPath(path);
}
