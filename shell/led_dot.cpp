#include "shell/led_dot.h"

#include <QPainter>
#include <QRadialGradient>

#include <vector>

CLedDotUI::CLedDotUI(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CLedDotUI::SetColour(const QColor& colour) {
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void CLedDotUI::SetBackdrop(const QPixmap& backdrop) {
    backdrop_ = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent, !backdrop_.isNull());
    update();
}

namespace {

// The glow of one colour at one size, drawn once: the dots of a frame mostly
// share their colour (breathing, spectrum), so a frame draws it once.
QPixmap DrawGlow(const QColor& colour, const QSize& size, qreal scale) {
    QPixmap glowPixmap(size * scale);
    glowPixmap.setDevicePixelRatio(scale);
    glowPixmap.fill(Qt::transparent);
    QPainter p(&glowPixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool off = colour.red() + colour.green() + colour.blue() < 24;
    if (off) {
        p.setPen(QPen(QColor(70, 74, 82), 1.0));
        p.setBrush(QColor(24, 26, 30));
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        return glowPixmap;
    }
    QRadialGradient glow(r.center(), r.width() / 2);
    QColor edge = colour;
    edge.setAlpha(0);
    glow.setColorAt(0.0, colour.lighter(130));
    glow.setColorAt(0.45, colour);
    glow.setColorAt(1.0, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(r);
    return glowPixmap;
}

const QPixmap& Glow(const QColor& colour, const QSize& size, qreal scale) {
    struct Entry {
        QRgb colour;
        QSize size;
        qreal scale;
        QPixmap pixmap;
    };
    static std::vector<Entry> cache;  // UI thread only
    constexpr size_t kCacheSize = 32;
    for (const Entry& e : cache)
        if (e.colour == colour.rgb() && e.size == size && e.scale == scale)
            return e.pixmap;
    if (cache.size() >= kCacheSize)
        cache.erase(cache.begin());
    cache.push_back({colour.rgb(), size, scale, DrawGlow(colour, size, scale)});
    return cache.back().pixmap;
}

}  // namespace

void CLedDotUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!backdrop_.isNull())
        p.drawPixmap(0, 0, backdrop_);
    p.drawPixmap(0, 0, Glow(colour_, size(), devicePixelRatioF()));
}
