/*
 * Draws a whole keyboard as one widget. It lays out cells on a columns-by-rows grid, paints them,
 * and handles hover, focus, arrow-key moves, clicks and tooltips itself. Each key is a child
 * CKeyCapUI whose text, LED colour, picked state and tooltip the picture reads. Painting has two
 * levels: LED colours fill the cells, then layer_ is drawn over them, holding the page's backdrop
 * with a transparent hole per cell and each key's cached face. A face is dropped to a null pixmap
 * whenever its look changes, and UpdateLayer redraws only dropped faces. An LED change therefore
 * repaints just its cell, and at fractional scales both levels are composed offscreen first.
 */
#include "shell/keyboard_picture.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>

#include "shell/key_cap.h"

namespace {

// The smallest cell in pixels; the size hint asks for 4 pixels more across and 2 more down. For
// example, a 23 by 6 grid hints 598 by 144 and needs at least 506 by 132.
constexpr int kMinCell = 22;
// The fill of an LED too dim to count as lit.
constexpr QColor kDark{24, 26, 30};

}  // namespace

CKeyboardPictureUI::CKeyboardPictureUI(QWidget* parent) : QWidget(parent) {
    // Strong focus allows arrow-key navigation, and mouse tracking gives hover without a pressed
    // button. The opaque flag says the widget paints every pixel itself, and the fixed vertical
    // policy takes the height from the hint.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CKeyboardPictureUI::SetGrid(int columns, int rows) {
    // At least one column and row, since Layout divides by both.
    columns_ = std::max(1, columns);
    rows_ = std::max(1, rows);
    Layout();
    updateGeometry();
}

CKeyCapUI* CKeyboardPictureUI::AddKey(int column, int row) {
    Key key;
    // The cap is a child of the picture. keys_ keeps the order of the AddKey calls, which IndexAt,
    // Neighbour and the first focus follow.
    key.button = new CKeyCapUI(this);
    key.column = column;
    key.row = row;
    keys_.push_back(key);
    Layout();
    return key.button;
}

QSize CKeyboardPictureUI::sizeHint() const {
    return {columns_ * (kMinCell + 4), rows_ * (kMinCell + 2)};
}

QSize CKeyboardPictureUI::minimumSizeHint() const {
    return {columns_ * kMinCell, rows_ * kMinCell};
}

void CKeyboardPictureUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void CKeyboardPictureUI::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange) {
        for (Key& k : keys_)
            k.face = QPixmap();
        backdrop_.MarkStale();  // a new skin or style paints the page differently
        update();
    }
    QWidget::changeEvent(event);
}

void CKeyboardPictureUI::Layout() {
    // Integer cells, with the leftover width split evenly on both sides and the leftover height
    // left at the bottom. For example, a width of 1000 over 23 columns gives 43-pixel cells
    // covering 989 pixels, starting at 5.
    const int cellWidth = width() / columns_;
    const int cellHeight = height() / rows_;
    const int left = (width() - cellWidth * columns_) / 2;
    for (Key& k : keys_) {
        const QRect cell(left + k.column * cellWidth, k.row * cellHeight, cellWidth, cellHeight);
        // Only a key whose cell moved loses its cached face.
        if (cell != k.cell) {
            k.cell = cell;
            k.face = QPixmap();
        }
    }
    update();
}

int CKeyboardPictureUI::IndexOf(const CKeyCapUI* button) const {
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].button == button)
            return i;
    return -1;
}

int CKeyboardPictureUI::IndexAt(const QPoint& point) const {
    for (int i = 0; i < keys_.size(); ++i)
        if (keys_[i].cell.contains(point))
            return i;
    return -1;
}

QRect CKeyboardPictureUI::CellOf(const CKeyCapUI* key) const {
    const int i = IndexOf(key);
    return i < 0 ? QRect() : keys_[i].cell;
}

CKeyCapUI* CKeyboardPictureUI::KeyAt(const QPoint& point) const {
    const int i = IndexAt(point);
    return i < 0 ? nullptr : keys_[i].button;
}

CKeyCapUI* CKeyboardPictureUI::FocusKey() const {
    return focus_ < 0 ? nullptr : keys_[focus_].button;
}

void CKeyboardPictureUI::Redraw(int index) {
    // An index of -1 is ignored, so callers can pass an IndexOf or IndexAt result straight in.
    if (index >= 0)
        update(keys_[index].cell);
}

void CKeyboardPictureUI::LedChanged(CKeyCapUI* key) {
    // Past a few keys a frame, one rectangle costs less than a region of
    // many cells (each joined into the region and flushed on its own).
    constexpr int kCellsBeforeWhole = 12;
    if (wholeDirty_)
        return;
    // dirtyCells_ counts LED changes since the last paint, and paintEvent resets it. The 13th
    // change requests one whole repaint, and later ones return at once through wholeDirty_.
    if (++dirtyCells_ > kCellsBeforeWhole) {
        wholeDirty_ = true;
        update();
        return;
    }
    Redraw(IndexOf(key));
}

void CKeyboardPictureUI::FaceChanged(CKeyCapUI* key) {
    const int i = IndexOf(key);
    if (i < 0)
        return;
    keys_[i].face = QPixmap();
    Redraw(i);
}

// The key's face as it looks now: cap, label, hover, pick and focus marks.
const QPixmap& CKeyboardPictureUI::FaceOf(int index) {
    Key& k = keys_[index];
    // A face is rebuilt only after something dropped it.
    if (!k.face.isNull())
        return k.face;
    const qreal dpr = devicePixelRatioF();
    // The face is drawn at the device pixel ratio so that it stays sharp at high scales.
    k.face = QPixmap(k.cell.size() * dpr);
    k.face.setDevicePixelRatio(dpr);
    k.face.fill(Qt::transparent);
    QPainter p(&k.face);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(QPointF(0, 0), QSizeF(k.cell.size())).adjusted(1, 1, -1, -1);
    const QRectF top = outer.adjusted(2, 2, -2, -3);
    QPainterPath face;
    face.addRoundedRect(top, 3, 3);
    // The hovered key gets a lighter cap.
    p.fillPath(face, index == hover_ ? QColor(58, 62, 72) : QColor(40, 43, 50));
    const bool focused = hasFocus() && index == focus_;
    if (k.button->Picked() || focused) {
        // The orange pick outline takes precedence over the palette's focus colour when both
        // apply.
        p.setPen(
            QPen(k.button->Picked() ? QColor(255, 176, 32) : palette().highlight().color(), 1.5));
        p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    QFont f = font();
    // The label is 42% of the cap's height, at least 8 pixels, and cut with an ellipsis to fit the
    // width.
    f.setPixelSize(std::max(8, static_cast<int>(top.height() * 0.42)));
    p.setFont(f);
    p.setPen(QColor(226, 229, 236));
    const QString label = QFontMetrics(f).elidedText(k.button->text(), Qt::ElideRight,
                                                     static_cast<int>(top.width()) - 2);
    p.drawText(top, Qt::AlignCenter, label);
    return k.face;
}

void CKeyboardPictureUI::PaintBeneath(QPainter& painter, const QRect& area) {
    // Without a current backdrop, the window colour stands in until the posted take in paintEvent
    // succeeds.
    if (backdrop_.Current(this)) {
        DrawInBands(painter, area, backdrop_.Pixmap());
    } else {
        painter.fillRect(area, palette().window());
    }
}

void CKeyboardPictureUI::PutInLayer(QPainter& painter, int index) {
    Key& k = keys_[index];
    // Source mode overwrites the cell's old face pixels with the backdrop. The inner cell is then
    // cleared to transparent so the LED fill beneath shows through, and the face is laid over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    PaintBeneath(painter, k.cell);
    painter.fillRect(k.cell.adjusted(1, 1, -1, -1), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(k.cell.topLeft(), FaceOf(index));
    k.inLayer = true;
}

void CKeyboardPictureUI::UpdateLayer() {
    const qreal dpr = devicePixelRatioF();
    // The backdrop's cache key, or 0 without a backdrop, tells a changed backdrop apart, which
    // forces a full rebuild.
    const qint64 beneath = backdrop_.Current(this) ? backdrop_.Pixmap().cacheKey() : 0;
    const bool whole = layer_.isNull() || layer_.size() != size() * dpr ||
                       layer_.devicePixelRatio() != dpr || layerBackdrop_ != beneath;
    if (whole) {
        layer_ = QPixmap(size() * dpr);
        layer_.setDevicePixelRatio(dpr);
        layer_.fill(Qt::transparent);  // with an alpha channel: the LEDs show through
        layerBackdrop_ = beneath;
    }
    QPainter p(&layer_);
    if (whole) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        PaintBeneath(p, rect());
    }
    // Without a full rebuild, only keys never put in the layer or whose face was dropped are
    // redrawn. PutInLayer rebuilds the face through FaceOf, so afterwards no face stays null.
    for (int i = 0; i < keys_.size(); ++i)
        if (whole || !keys_[i].inLayer || keys_[i].face.isNull())
            PutInLayer(p, i);
}

void CKeyboardPictureUI::paintEvent(QPaintEvent* event) {
    ++paints_;
    // Resetting here makes LedChanged count afresh for the next frame.
    dirtyCells_ = 0;
    wholeDirty_ = false;
    // A stale backdrop is taken after this paint, once only however many paints come first, and
    // another paint follows.
    if (!backdrop_.Current(this) && !backdropPosted_) {
        backdropPosted_ = true;
        QTimer::singleShot(0, this, [this] {
            backdropPosted_ = false;
            backdrop_.Take(this);
            update();
        });
    }
    UpdateLayer();
    QPainter p(this);
    const QRect dirty = event->rect();
    const qreal dpr = devicePixelRatioF();
    // At a whole-number scale the cells line up with screen pixels and are painted directly.
    if (dpr == std::floor(dpr)) {
        PaintFrame(p, dirty);
        return;
    }
    // At a fractional scale the picture may sit half a pixel off the screen's
    // pixels: drawn straight, the LED colours and the key faces round to
    // different pixels (a line of old pixels stays between them). They are
    // put together in the layer's pixels first, then drawn in one piece.
    if (frame_.size() != layer_.size() || frame_.devicePixelRatio() != dpr) {
        frame_ = QPixmap(layer_.size());
        frame_.setDevicePixelRatio(dpr);
    }
    {
        QPainter composer(&frame_);
        PaintFrame(composer, dirty);
    }
    DrawInBands(p, dirty, frame_);
    // The screen's pixels along the picture's edges are only partly inside it
    // and the draw above may round past them: the edge lines are drawn once
    // more one pixel outside (what falls outside the picture is clipped away).
    const QRect all = rect();
    // Copies a one-pixel strip of the composed frame to the pixel just outside that edge.
    auto edge = [&](const QRect& from, const QPoint& to) {
        if (from.intersects(dirty))
            p.drawPixmap(QPointF(to), frame_,
                         QRectF(QPointF(from.topLeft()) * dpr, QSizeF(from.size()) * dpr));
    };
    edge(QRect(all.left(), all.top(), all.width(), 1), all.topLeft() - QPoint(0, 1));
    edge(QRect(all.left(), all.bottom(), all.width(), 1), all.bottomLeft() + QPoint(0, 1));
    edge(QRect(all.left(), all.top(), 1, all.height()), all.topLeft() - QPoint(1, 0));
    edge(QRect(all.right(), all.top(), 1, all.height()), all.topRight() + QPoint(1, 0));
}

// The LED colours, then the page and the key faces over them in one pass.
void CKeyboardPictureUI::PaintFrame(QPainter& p, const QRect& dirty) {
    for (const Key& k : keys_) {
        if (!k.cell.intersects(dirty))
            continue;
        const QColor led = k.button->LedColour();
        // A colour counts as lit when its channels sum to at least 24. For example, (10, 8, 5)
        // sums to 23 and shows as dark.
        const bool lit = led.red() + led.green() + led.blue() >= 24;
        p.fillRect(k.cell.adjusted(1, 1, -1, -1), lit ? led : kDark);
    }
    // SourceOver is set so the layer's transparent holes keep the LED fill beneath.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawInBands(p, dirty, layer_);
}

void CKeyboardPictureUI::mouseMoveEvent(QMouseEvent* event) {
    const int i = IndexAt(event->position().toPoint());
    if (i != hover_) {
        const int before = hover_;
        hover_ = i;
        // Both the old and the new hover faces are dropped so FaceOf paints them with their new
        // cap colour.
        if (before >= 0)
            keys_[before].face = QPixmap();
        if (i >= 0)
            keys_[i].face = QPixmap();
        Redraw(before);
        Redraw(i);
        setCursor(i >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CKeyboardPictureUI::leaveEvent(QEvent* event) {
    if (hover_ >= 0) {
        keys_[hover_].face = QPixmap();
        // hover_ becomes -1 before the old key is redrawn, so its face is built without the hover
        // colour.
        Redraw(std::exchange(hover_, -1));
    }
    QWidget::leaveEvent(event);
}

void CKeyboardPictureUI::mouseReleaseEvent(QMouseEvent* event) {
    const int i = IndexAt(event->position().toPoint());
    // Only a left-button release over a key acts. The key takes the focus, and click() runs the
    // cap's own handlers as a real button press would.
    if (event->button() == Qt::LeftButton && i >= 0) {
        MoveFocus(i);
        keys_[i].button->click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

int CKeyboardPictureUI::Neighbour(int dx, int dy) const {
    if (keys_.isEmpty())
        return -1;
    // With no key focused yet, any direction starts at the first key added.
    if (focus_ < 0)
        return 0;
    const Key& from = keys_[focus_];
    int best = -1;
    int bestCost = INT_MAX;
    for (int i = 0; i < keys_.size(); ++i) {
        const int cx = keys_[i].column - from.column;
        const int cy = keys_[i].row - from.row;
        // Only keys ahead in the direction; the nearest, straight ahead first.
        const int ahead = dx != 0 ? cx * dx : cy * dy;
        const int aside = dx != 0 ? std::abs(cy) : std::abs(cx);
        if (ahead <= 0)
            continue;
        // A key off the line costs eight times a step ahead. For example, from column 5 pressing
        // Right, a key at column 6 one row down costs 9 and loses to one at column 7 on the same
        // row, which costs 2. Nothing ahead gives -1, which MoveFocus ignores.
        const int cost = ahead + aside * 8;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

void CKeyboardPictureUI::MoveFocus(int index) {
    // A missing neighbour or the same key changes nothing.
    if (index < 0 || index == focus_)
        return;
    const int before = focus_;
    focus_ = index;
    if (before >= 0) {
        keys_[before].face = QPixmap();
        Redraw(before);
    }
    keys_[index].face = QPixmap();
    Redraw(index);
    // The focused key's name becomes the picture's accessible description, since the keys
    // themselves are not focused.
    setAccessibleDescription(keys_[index].button->accessibleName());
}

void CKeyboardPictureUI::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            MoveFocus(Neighbour(-1, 0));
            return;
        case Qt::Key_Right:
            MoveFocus(Neighbour(1, 0));
            return;
        case Qt::Key_Up:
            MoveFocus(Neighbour(0, -1));
            return;
        case Qt::Key_Down:
            MoveFocus(Neighbour(0, 1));
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Space, Return and Enter press the focused key; other keys go on to QWidget.
            if (focus_ >= 0)
                keys_[focus_].button->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CKeyboardPictureUI::focusInEvent(QFocusEvent* event) {
    // The first focus lands on the first key; after that, the focused face is redrawn so its focus
    // ring shows. focusOut redraws it again without the ring, since FaceOf checks hasFocus().
    if (focus_ < 0 && !keys_.isEmpty())
        MoveFocus(0);
    else if (focus_ >= 0)
        FaceChanged(keys_[focus_].button);
    QWidget::focusInEvent(event);
}

void CKeyboardPictureUI::focusOutEvent(QFocusEvent* event) {
    if (focus_ >= 0)
        FaceChanged(keys_[focus_].button);
    QWidget::focusOutEvent(event);
}

bool CKeyboardPictureUI::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = IndexAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), keys_[i].button->toolTip(), this, keys_[i].cell);
        else
            QToolTip::hideText();
        return true;
    }
    const bool handled = QWidget::event(event);
    // The picture paints every pixel it is asked for, the page beneath
    // included (its backdrop). The style sheet's polish clears the flag set in
    // the constructor; without it every new LED colour would repaint the page
    // and its parents beneath the key.
    if (event->type() == QEvent::Polish)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}
