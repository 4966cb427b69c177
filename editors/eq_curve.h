// CEqCurveUI: the equaliser's response drawn from its ten band gains, on a
// logarithmic frequency axis from 20 Hz to 20 kHz and ±20 dB.
#pragma once

#include <QWidget>

#include <vector>

class CEqCurveUI : public QWidget {
    Q_OBJECT
  public:
    explicit CEqCurveUI(QWidget* parent = nullptr);
    void SetGains(const std::vector<int>& gains);
    const std::vector<int>& Gains() const { return gains_; }
    QSize sizeHint() const override { return {260, 130}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<int> gains_;
};
