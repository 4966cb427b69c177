// CAudioRecordUI: the level display of the music lighting. 500 levels, each a
// one-pixel bar every second pixel from the left, as high as its share of 8192
// of the control's height, in black over the background colour (palette Window).
#pragma once

#include <QLabel>

#include <array>
#include <cstdint>

class CAudioRecordUI : public QLabel {
    Q_OBJECT
  public:
    static constexpr int kLevelCount = 500;
    static constexpr int kFullLevel = 8192;
    explicit CAudioRecordUI(QWidget* parent = nullptr);

    void SetLevels(const std::array<int32_t, kLevelCount>& levels);
    void SetLevel(int index, int32_t level);
    const std::array<int32_t, kLevelCount>& Levels() const { return levels_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<int32_t, kLevelCount> levels_{};
};
