// What a window paints beneath one of its widgets: each widget on the way
// down from the window, its own painting only (its background, a skin
// picture), clipped to the widget's area. A widget that paints over all of
// its area keeps this to paint its background itself, so Qt need not paint
// the page beneath it again whenever a part of it changes.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

QPixmap RenderBeneath(const QWidget* widget);

// Draws the part `area` of `pixmap` (a widget's pixels at its scale, from its
// top left corner) at the same place, in bands of a few dozen lines: Qt's
// raster engine hands a draw over more lines to its thread pool, whose wakes
// cost far more than drawing a preview's few thousand pixels.
void DrawInBands(QPainter& painter, const QRect& area, const QPixmap& pixmap);

// A backdrop kept for a widget. It is out of date when the widget has moved
// in its window, changed size or scale, the window changed size, the visible
// part of the widget changed, or it was marked so. It must be taken outside
// of a paint event: rendered from within one, the window's widgets come out
// clipped to the area being painted.
class WidgetBackdrop {
  public:
    bool Current(const QWidget* widget) const;
    void Take(const QWidget* widget);
    const QPixmap& Pixmap() const { return pixmap_; }
    void MarkStale() { stale_ = true; }

  private:
    struct Key {
        QPoint at;
        QSize size;
        QSize windowSize;
        QRect visible;
        qreal scale = 0;
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const QWidget* widget);

    QPixmap pixmap_;
    Key key_;
    bool stale_ = true;
};
