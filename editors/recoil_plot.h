// The picture of one gun's pattern: the path the cursor takes over the 30
// shots (the recoil curve the pattern pulls against), each shot a dot, the
// current shot marked.
#pragma once

#include <QWidget>

#include <vector>

#include "devices/shoot_pattern.h"

class CRecoilPlotUI : public QWidget {
    Q_OBJECT
  public:
    explicit CRecoilPlotUI(QWidget* parent = nullptr);

    void SetPath(std::vector<PathPoint> path);
    const std::vector<PathPoint>& Path() const { return path_; }
    // The shot (0-29) drawn marked; -1 none.
    void SetCurrentShot(int shot);
    int CurrentShot() const { return current_; }

    QSize sizeHint() const override { return {300, 300}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<PathPoint> path_;
    int current_ = -1;
};
