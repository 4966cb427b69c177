// One LED of a device picture: a round glow in the colour the lighting
// preview gives it. Off (black) draws as a dim ring.
//
// With a backdrop (the picture's pixels under the dot, LedPicture gives it)
// the dot paints its whole rectangle itself, so a new colour repaints the
// dot alone and nothing of the picture beneath it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// The picture of one LED in a colour at a size and scale (kept for the
// colours of the last frames; UI thread only).
const QImage& LedGlow(const QColor& colour, const QSize& size, qreal scale);

class CLedDotUI : public QWidget {
    Q_OBJECT
  public:
    explicit CLedDotUI(QWidget* parent = nullptr);
    // Repaints the dot when the colour differs from the one it shows.
    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    // The picture under the dot, at the dot's size; a null pixmap: none (the
    // widgets beneath are painted first, as for any transparent widget).
    void SetBackdrop(const QPixmap& backdrop);
    bool HasBackdrop() const { return !backdrop_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_{Qt::white};
    QPixmap backdrop_;
};
