// One LED of a device picture: a round glow in the colour the lighting
// preview gives it. Off (black) draws as a dim ring. On a page's picture the
// dot is the LED's place and colour, and LedPicture's layer draws it.
#pragma once

#include <QColor>
#include <QImage>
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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_{Qt::white};
};
