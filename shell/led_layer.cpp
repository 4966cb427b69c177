#include "shell/led_layer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "shell/led_dot.h"
#include "shell/widget_backdrop.h"

CLedLayerUI::CLedLayerUI(QWidget* picture) : QWidget(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CLedLayerUI::SetDots(std::vector<QRect> dots, const QPixmap& backdrop) {
    dots_ = std::move(dots);
    colours_.resize(dots_.size(), QColor(Qt::black));  // the colours are kept
    backdrop_ = backdrop;
    // With the picture beneath kept, the layer paints all of its area itself.
    setAttribute(Qt::WA_OpaquePaintEvent, !backdrop_.isNull());
    update();
}

void CLedLayerUI::SetColours(const std::vector<QColor>& colours) {
    QRegion changed;
    for (size_t i = 0; i < colours.size() && i < colours_.size(); ++i)
        if (colours[i] != colours_[i]) {
            colours_[i] = colours[i];
            changed += dots_[i];
        }
    // Painted at once: the frames come from a timer that keeps them apart, and
    // a queued update would cost one more turn of the event loop per frame.
    if (!changed.isEmpty())
        repaint(changed);
}

void CLedLayerUI::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const qreal scale = devicePixelRatioF();
    if (!backdrop_.isNull())
        for (const QRect& area : event->region())
            DrawInBands(p, area, backdrop_);
    for (size_t i = 0; i < dots_.size(); ++i)
        if (!dots_[i].isEmpty() && event->region().intersects(dots_[i]))
            p.drawImage(dots_[i].topLeft(), LedGlow(colours_[i], dots_[i].size(), scale));
}
