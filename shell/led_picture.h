// The lighting preview on a device picture: the picture widget of a page
// (the device image and the LED dots on it) shown frame by frame at little
// cost. A frame equal to the one shown last repaints nothing; otherwise only
// the dots whose colour changed are repainted, each in its own rectangle, by
// one layer widget over the picture that paints them over a copy of the
// picture kept beneath it, so the image, the page and the controls around
// the dots are not painted again. The dot controls of the layout stay as the
// LEDs' places and colours but are not shown themselves. The copy is taken
// again when the picture moves or changes size, scale or style, and when a
// control of the picture changes its look (a hot or selected key area).
// Every page with LED dots uses one (mouse, mouse pad, headset).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "devices/preview_engine.h"

class CLedDotUI;
class CLedLayerUI;
class QWidget;

// Each LED dot's area in the picture, by LED number (empty: no dot).
std::vector<QRect> DotRects(const QWidget* picture, const QVector<CLedDotUI*>& dots);

class LedPicture : public QObject {
    Q_OBJECT
  public:
    // `picture`: the widget that holds the image and the dots; `dots`: the
    // LED controls by LED number (a null entry: that LED has no dot).
    LedPicture(QWidget* picture, QVector<CLedDotUI*> dots, QObject* parent = nullptr);

    // Shows a published frame (device colours, component × alpha ÷ 256).
    // False when it looks the same as the frame shown last: nothing is repainted.
    bool Show(const std::shared_ptr<const LedFrame>& frame);

    // Frames that repainted something, and those skipped as equal to the last.
    uint64_t FramesShown() const { return shown_; }
    uint64_t FramesSkipped() const { return skipped_; }
    // The widget that paints the dots.
    QWidget* Layer() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Takes the picture beneath each dot from the window as it is painted
    // without the dots.
    void TakeBackdrops();
    // The backdrops are out of date: taken again with the next frame, or soon
    // when `soon` (a still preview shows no next frame).
    void MarkStale(bool soon);
    bool BackdropsCurrent() const;

    QPointer<QWidget> picture_;
    QVector<QPointer<CLedDotUI>> dots_;
    QPointer<CLedLayerUI> layer_;
    std::shared_ptr<const LedFrame> lastFrame_;
    std::vector<Rgb> lastColours_;
    std::vector<Rgb> colours_;          // the frame being shown (kept: no allocation per frame)
    std::vector<QColor> shownColours_;  // and its colours as the dots show them
    bool stale_ = true;                 // the backdrops must be taken again
    bool refreshPosted_ = false;
    QPoint takenAt_;  // the picture's place in its window when they were taken
    qreal takenScale_ = 0;
    uint64_t shown_ = 0;
    uint64_t skipped_ = 0;
};
