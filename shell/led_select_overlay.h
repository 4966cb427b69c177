// Selecting LEDs on a device picture while the lighting tab shows: the
// picture's clicks select instead of doing what they do elsewhere. A click
// on an LED selects it alone, Ctrl+click adds or removes it, a drag draws a
// rubber band that selects the LEDs it touches (with Ctrl: adds them). The
// selected LEDs get a ring, drawn by a transparent layer that is a sibling
// above the picture, so the picture's own painting (and the preview's
// backdrops) never contain it. The layer is shown only while it has a ring
// or a band to draw: any widget over the picture makes Qt repaint the window
// beneath every LED of the preview instead of the LED alone. The clicks are
// taken from the picture itself (its parts let them through meanwhile).
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class QRubberBand;

class LedSelectOverlay : public QWidget {
    Q_OBJECT
  public:
    // `ledRects`: each LED's area in the picture's coordinates, by LED number
    // (an empty rectangle: that LED is not on the picture); asked at each press.
    LedSelectOverlay(QWidget* picture, std::function<std::vector<QRect>()> ledRects);

    // Taking the picture's clicks (and showing the rings) or not.
    void SetActive(bool on);
    bool Active() const { return active_; }

    // The selected LEDs, ascending.
    const std::vector<size_t>& Selection() const { return selected_; }
    void SetSelection(std::vector<size_t> leds);
    void SelectAll();

  signals:
    void selectionChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The picture's mouse events, in its coordinates.
    void Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    // The picture's parts let the clicks through to it while selecting.
    void PassPartsClicks(bool on);
    void UpdateShown();
    void FollowPicture();
    int LedAt(const QPoint& point) const;
    void StartBand();

    QPointer<QWidget> picture_;
    std::function<std::vector<QRect>()> ledRects_;
    std::vector<QRect> rects_;  // as asked at the last press
    std::vector<size_t> selected_;
    std::vector<size_t> before_;  // the selection when the band started
    QRubberBand* band_ = nullptr;
    QPoint pressAt_;
    bool active_ = false;
    bool adding_ = false;  // Ctrl held at the press
    bool pressed_ = false;
    std::vector<QPointer<QWidget>> passing_;  // parts made to let clicks through
};
