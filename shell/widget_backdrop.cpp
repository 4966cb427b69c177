#include "shell/widget_backdrop.h"

#include <algorithm>

#include <QList>
#include <QPainter>
#include <QRegion>
#include <QWidget>

QPixmap RenderBeneath(const QWidget* widget) {
    const QWidget* window = widget->window();
    const qreal scale = widget->devicePixelRatioF();
    // The widget's area in the window's coordinates; a widget scrolled partly
    // out of its window has parts above or left of the window's corner.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QPixmap beneath(area.size() * scale);
    beneath.setDevicePixelRatio(scale);
    beneath.fill(Qt::transparent);
    QPainter painter(&beneath);
    painter.translate(-area.topLeft());  // window coordinates from here on
    QList<const QWidget*> chain;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        chain.prepend(w);
        if (w->isWindow())
            break;
    }
    for (const QWidget* w : chain) {
        const QPoint origin = w->mapTo(window, QPoint(0, 0));
        const QRect source = area.translated(-origin) & w->rect();
        if (source.isEmpty())
            continue;
        QWidget::RenderFlags flags;
        if (w->isWindow())
            flags |= QWidget::DrawWindowBackground;
        // QWidget::render puts the top left corner of the source region
        // (not the widget's origin) at the offset it is given.
        const_cast<QWidget*>(w)->render(&painter, origin + source.topLeft(), QRegion(source),
                                        flags);
    }
    return beneath;
}

WidgetBackdrop::Key WidgetBackdrop::KeyOf(const QWidget* widget) {
    // The window and the parts of it the widget shows through (a scroll
    // area's viewport) may still change size while the page is laid out.
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size(), widget->window()->size(),
            widget->visibleRegion().boundingRect(), widget->devicePixelRatioF()};
}

bool WidgetBackdrop::Current(const QWidget* widget) const {
    return !stale_ && key_ == KeyOf(widget);
}

void WidgetBackdrop::Take(const QWidget* widget) {
    pixmap_ = RenderBeneath(widget);
    key_ = KeyOf(widget);
    stale_ = false;
}

void DrawInBands(QPainter& painter, const QRect& area, const QPixmap& pixmap) {
    constexpr int kBandLines = 48;  // the raster engine shares out draws from 96 lines
    const qreal scale = pixmap.devicePixelRatio();
    const int band = std::max(1, static_cast<int>(kBandLines / scale));
    for (int top = area.top(); top <= area.bottom(); top += band) {
        const QRect part(area.left(), top, area.width(), std::min(band, area.bottom() + 1 - top));
        painter.drawPixmap(part.topLeft(), pixmap,
                           QRectF(QPointF(part.topLeft()) * scale, QSizeF(part.size()) * scale));
    }
}
