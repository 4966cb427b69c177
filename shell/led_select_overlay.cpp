/*
 * Turns a device picture's mouse input into LED selection while active, and draws rings round the
 * selected LEDs on a transparent sibling widget laid over the picture. An event filter on the
 * picture keeps the overlay's geometry and visibility in step with it. While active, the filter
 * swallows the picture's presses, moves and releases and routes them to Press, Move and Release.
 * Press re-reads the LED rectangles and then either picks one LED or starts a rubber band. Move
 * grows the band and recomputes the selection from the snapshot taken at the press, and Release
 * hides the band. Every change goes through SetSelection, which keeps the list sorted and unique
 * and signals only a real change.
 */
#include "shell/led_select_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

LedSelectOverlay::LedSelectOverlay(QWidget* picture, std::function<std::vector<QRect>()> ledRects)
    : QWidget(picture->parentWidget()), picture_(picture), ledRects_(std::move(ledRects)) {
    setObjectName("led_select_overlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the picture takes the clicks
    picture->installEventFilter(this);
    hide();
}

void LedSelectOverlay::SetActive(bool on) {
    if (on == active_)
        return;
    active_ = on;
    // Switching during a drag drops the press, so a later Move cannot extend a band.
    pressed_ = false;
    if (band_)
        band_->hide();
    PassPartsClicks(on);
    if (picture_) {
        if (on)
            picture_->setCursor(Qt::CrossCursor);
        else
            picture_->unsetCursor();
    }
    UpdateShown();
}

// First restores the parts this object made transparent, then, when turning on, makes each direct
// child that was not already transparent pass clicks. Only those are recorded, so a part that was
// transparent before keeps its state after switching off; deleted parts leave null QPointers,
// which are skipped.
void LedSelectOverlay::PassPartsClicks(bool on) {
    for (const QPointer<QWidget>& w : passing_)
        if (w)
            w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    passing_.clear();
    if (!on || !picture_)
        return;
    for (QWidget* w : picture_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
            passing_.emplace_back(w);
        }
}

void LedSelectOverlay::UpdateShown() {
    // Even while active, the layer stays hidden when there is neither a selection nor a visible
    // band to draw.
    const bool drawing = !selected_.empty() || (band_ && band_->isVisible());
    if (active_ && drawing && picture_ && picture_->isVisible()) {
        FollowPicture();
        show();
        raise();
    } else {
        hide();
    }
}

void LedSelectOverlay::SetSelection(std::vector<size_t> leds) {
    // Sorting and dropping duplicates turns {5, 2, 5} into {2, 5}, so the comparison below skips
    // the repaint and signal when nothing really changed.
    std::sort(leds.begin(), leds.end());
    leds.erase(std::unique(leds.begin(), leds.end()), leds.end());
    if (leds == selected_)
        return;
    selected_ = std::move(leds);
    UpdateShown();
    update();
    emit selectionChanged();
}

void LedSelectOverlay::SelectAll() {
    // LEDs with an empty rectangle are not on the picture and are left out of "all".
    rects_ = ledRects_();
    std::vector<size_t> all;
    for (size_t i = 0; i < rects_.size(); ++i)
        if (!rects_[i].isEmpty())
            all.push_back(i);
    SetSelection(std::move(all));
}

void LedSelectOverlay::FollowPicture() {
    if (picture_)
        setGeometry(picture_->geometry());
}

bool LedSelectOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            FollowPicture();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            UpdateShown();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (active_) {
                Press(static_cast<QMouseEvent*>(event));
                // Returning true keeps the picture from handling the click; a double click counts
                // as a second press.
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (active_) {
                Move(static_cast<QMouseEvent*>(event));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (active_) {
                Release(static_cast<QMouseEvent*>(event));
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

int LedSelectOverlay::LedAt(const QPoint& point) const {
    // Uses the rectangles from the last press; where rectangles overlap, the lowest LED number
    // wins, and -1 means no LED.
    for (size_t i = 0; i < rects_.size(); ++i)
        if (!rects_[i].isEmpty() && rects_[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

void LedSelectOverlay::Press(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    rects_ = ledRects_();
    pressAt_ = event->position().toPoint();
    adding_ = (event->modifiers() & Qt::ControlModifier) != 0;
    // The base is empty without Ctrl, so a click replaces the selection. From {1, 3}: a Ctrl+click
    // on 3 gives {1}, a Ctrl+click on 4 gives {1, 3, 4}, and a plain click on 3 gives {3}.
    before_ = adding_ ? selected_ : std::vector<size_t>{};
    pressed_ = true;
    const int led = LedAt(pressAt_);
    if (led >= 0) {
        std::vector<size_t> next = before_;
        const auto at = std::find(next.begin(), next.end(), static_cast<size_t>(led));
        if (adding_ && at != next.end())
            next.erase(at);
        else
            next.push_back(static_cast<size_t>(led));
        SetSelection(std::move(next));
        return;
    }
    // The band is shown before the selection is cleared, so UpdateShown still sees something to
    // draw and the overlay is not hidden under the starting drag.
    StartBand();
    if (!adding_)
        SetSelection({});
}

void LedSelectOverlay::StartBand() {
    if (!band_)
        band_ = new QRubberBand(QRubberBand::Rectangle, this);
    band_->setGeometry(QRect(pressAt_, QSize()));
    band_->show();
    UpdateShown();
}

void LedSelectOverlay::Move(QMouseEvent* event) {
    if (!pressed_)
        return;
    // A drag that starts on an LED draws a band too, once it is a drag.
    if ((!band_ || !band_->isVisible()) &&
        (event->position().toPoint() - pressAt_).manhattanLength() >=
            QApplication::startDragDistance())
        StartBand();
    // A press on an LED that has not yet moved the drag distance stops here, so the click's
    // selection stands.
    if (!band_ || !band_->isVisible())
        return;
    // Normalising lets a drag go up or left: from (50,40) to (10,10) the area runs from (10,10) to
    // (50,40).
    const QRect area = QRect(pressAt_, event->position().toPoint()).normalized();
    band_->setGeometry(area);
    // Rebuilt from the press-time base on every move, so LEDs the band has left drop out again;
    // duplicates with the Ctrl base are removed by SetSelection.
    std::vector<size_t> next = before_;
    for (size_t i = 0; i < rects_.size(); ++i)
        if (!rects_[i].isEmpty() && rects_[i].intersects(area))
            next.push_back(i);
    SetSelection(std::move(next));
}

void LedSelectOverlay::Release(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // Without a selection, UpdateShown now hides the overlay.
    if (band_)
        band_->hide();
    UpdateShown();
}

void LedSelectOverlay::paintEvent(QPaintEvent*) {
    if (selected_.empty())
        return;
    // Reads the rectangles afresh rather than those from the press, so the rings follow the
    // current layout; numbers past the end or with empty rectangles are skipped.
    const std::vector<QRect> rects = ledRects_();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // White on a dark edge: seen over any LED colour and any skin.
    const QPen edge(QColor(0, 0, 0, 200), 4);
    const QPen ring(Qt::white, 2);
    // Two passes: the 4-pixel dark edge first, then the 2-pixel white ring on top, each rectangle
    // grown by 2 pixels on every side with corner radius 4.
    for (const QPen& pen : {edge, ring}) {
        painter.setPen(pen);
        for (size_t led : selected_)
            if (led < rects.size() && !rects[led].isEmpty())
                painter.drawRoundedRect(QRectF(rects[led]).adjusted(-2, -2, 2, 2), 4, 4);
    }
}
