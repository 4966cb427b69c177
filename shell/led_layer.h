// The LED dots of a device picture painted by one widget over the picture:
// a frame repaints the dots whose colour changed, each in its own rectangle,
// in one paint event, over the picture beneath them kept as a backdrop. One
// widget costs Qt far less per frame than a widget per dot.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <vector>

class CLedLayerUI : public QWidget {
    Q_OBJECT
  public:
    explicit CLedLayerUI(QWidget* picture);

    // Each dot's rectangle in the layer (an empty one: no dot there) and the
    // picture beneath the whole layer at its size and scale; everything is
    // repainted.
    void SetDots(std::vector<QRect> dots, const QPixmap& backdrop);
    // Repaints the dots whose colour differs from the one they show.
    void SetColours(const std::vector<QColor>& colours);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<QRect> dots_;
    std::vector<QColor> colours_;
    QPixmap backdrop_;
};
