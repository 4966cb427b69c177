// CColorPaletteUI: a colour field to pick from (hue across, lightness down,
// a grey strip at the bottom). A click or a drag picks the colour under the
// pointer; colours set by the program raise nothing.
#pragma once

#include <QWidget>

#include <cstdint>

class CColorPaletteUI : public QWidget {
    Q_OBJECT
  public:
    explicit CColorPaletteUI(QWidget* parent = nullptr);
    // 0xAARRGGBB.
    uint32_t GetSelectColor() const { return colour_; }
    void SetSelectColor(uint32_t argb);
    // The colour the field shows at a point of its area (for tests and picking).
    uint32_t ColourAt(QPoint p) const;

  signals:
    // The user picked a colour.
    void colorChanged(uint32_t argb);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void Pick(QPoint p);
    uint32_t colour_ = 0xFFFFFFFFu;
    QPoint marker_{-1, -1};
};
