#include "shell/led_dot.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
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

namespace {

// Where each pixel of a dot lies in its glow: the share of the pixel inside
// the dot's circle (antialiasing) and its distance from the centre as a share
// of the radius. Worked out once per dot size; a new colour then costs one
// pass over the pixels instead of rasterising a gradient.
struct GlowShape {
    QSize pixels;
    std::vector<uint8_t> coverage;  // 0..255
    std::vector<float> distance;    // 0 at the centre, 1 at the rim
};

GlowShape MakeShape(const QSize& size, qreal scale) {
    GlowShape shape;
    shape.pixels = size * scale;
    const int w = shape.pixels.width(), h = shape.pixels.height();
    shape.coverage.resize(size_t(std::max(0, w * h)));
    shape.distance.resize(shape.coverage.size());
    // The circle of the rectangle inset by half a logical pixel.
    const double inset = 0.5 * scale;
    const double cx = w / 2.0, cy = h / 2.0;
    const double radius = std::max(0.5, std::min(w, h) / 2.0 - inset);
    constexpr int kSub = 4;  // 4 × 4 samples a pixel for the rim
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double dx = x + (sx + 0.5) / kSub - cx;
                    const double dy = y + (sy + 0.5) / kSub - cy;
                    inside += dx * dx + dy * dy <= radius * radius;
                }
            const size_t i = size_t(y * w + x);
            shape.coverage[i] = uint8_t(inside * 255 / (kSub * kSub));
            shape.distance[i] = float(std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius);
        }
    return shape;
}

const GlowShape& ShapeFor(const QSize& size, qreal scale) {
    static std::vector<std::pair<std::pair<QSize, qreal>, GlowShape>> shapes;  // UI thread only
    for (const auto& [key, shape] : shapes)
        if (key.first == size && key.second == scale)
            return shape;
    if (shapes.size() >= 8)
        shapes.erase(shapes.begin());
    shapes.push_back({{size, scale}, MakeShape(size, scale)});
    return shapes.back().second;
}

// The glow of a lit LED: a lighter centre that turns into the colour by 45 %
// of the radius and fades out towards the rim.
QImage DrawLitGlow(const QColor& colour, const QSize& size, qreal scale) {
    const GlowShape& shape = ShapeFor(size, scale);
    QImage image(shape.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    const QColor centre = colour.lighter(130);
    const float c[3] = {float(colour.red()), float(colour.green()), float(colour.blue())};
    const float l[3] = {float(centre.red()), float(centre.green()), float(centre.blue())};
    const int w = shape.pixels.width();
    for (int y = 0; y < shape.pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            const float t = shape.distance[i];
            float rgb[3];
            float alpha = shape.coverage[i] / 255.0f;
            if (t < 0.45f) {
                const float f = t / 0.45f;
                for (int k = 0; k < 3; ++k)
                    rgb[k] = l[k] + (c[k] - l[k]) * f;
            } else {
                for (int k = 0; k < 3; ++k)
                    rgb[k] = c[k];
                alpha *= std::max(0.0f, 1.0f - (t - 0.45f) / 0.55f);
            }
            line[x] = qRgba(int(rgb[0] * alpha + 0.5f), int(rgb[1] * alpha + 0.5f),
                            int(rgb[2] * alpha + 0.5f), int(alpha * 255 + 0.5f));
        }
    }
    return image;
}

// An LED that is off: a dim ring.
QImage DrawOffDot(const QSize& size, qreal scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(70, 74, 82), 1.0));
    p.setBrush(QColor(24, 26, 30));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    return image;
}

QImage DrawGlow(const QColor& colour, const QSize& size, qreal scale) {
    const bool off = colour.red() + colour.green() + colour.blue() < 24;
    return off ? DrawOffDot(size, scale) : DrawLitGlow(colour, size, scale);
}

}  // namespace

// The dots of a frame mostly share their colour (breathing, spectrum), so a
// frame draws each colour once.
const QImage& LedGlow(const QColor& colour, const QSize& size, qreal scale) {
    struct Entry {
        QRgb colour;
        QSize size;
        qreal scale;
        QImage image;
    };
    static std::vector<Entry> cache;  // UI thread only
    constexpr size_t kCacheSize = 32;
    for (const Entry& e : cache)
        if (e.colour == colour.rgb() && e.size == size && e.scale == scale)
            return e.image;
    if (cache.size() >= kCacheSize)
        cache.erase(cache.begin());
    cache.push_back({colour.rgb(), size, scale, DrawGlow(colour, size, scale)});
    return cache.back().image;
}

void CLedDotUI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, LedGlow(colour_, size(), devicePixelRatioF()));
}
