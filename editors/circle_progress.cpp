#include "editors/circle_progress.h"

#include <QPainter>

#include <algorithm>

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
}

int CCircleProgressUI::SweepDegrees() const {
    const int range = maximum() - minimum();
    if (range <= 0)
        return 0;
    // The share of the range reached (the value counted from zero, as the
    // ring of an update counts its percent).
    const long long degrees = static_cast<long long>(value()) * 360 / range;
    return static_cast<int>(std::clamp<long long>(degrees, 0, 360));
}

void CCircleProgressUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF area = rect();
    p.setBrush(palette().color(QPalette::Window));
    p.drawEllipse(area);
    p.setBrush(palette().color(QPalette::Highlight));
    // Qt counts angles anticlockwise from three o'clock in sixteenths: the
    // bottom is -90 degrees, and a clockwise sweep is negative.
    p.drawPie(area, -90 * 16, -SweepDegrees() * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(area.adjusted(10, 10, -10, -10));
}
