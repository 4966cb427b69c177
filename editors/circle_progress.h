// CCircleProgressUI: a progress bar drawn as a ring. A full circle in the
// background colour (palette Window), over it a pie in the foreground colour
// (palette Highlight) that starts at the bottom and sweeps clockwise by the
// share of the range the value has reached, then a white circle 10 pixels
// inside, which leaves a ring.
#pragma once

#include <QProgressBar>

class CCircleProgressUI : public QProgressBar {
    Q_OBJECT
  public:
    explicit CCircleProgressUI(QWidget* parent = nullptr);
    // The sweep of the pie in whole degrees (clockwise, 0..360).
    int SweepDegrees() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
