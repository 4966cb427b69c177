#include "shell/key_cap.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CKeyCapUI::CKeyCapUI(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover);
}

void CKeyCapUI::SetLedColour(const QColor& colour) {
    if (colour == led_)
        return;
    led_ = colour;
    update();
}

void CKeyCapUI::SetPicked(bool on) {
    if (on == picked_)
        return;
    picked_ = on;
    update();
}

void CKeyCapUI::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        faceKey_.clear();
    QAbstractButton::changeEvent(event);
}

bool CKeyCapUI::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

const QPixmap& CKeyCapUI::Face() {
    const qreal dpr = devicePixelRatioF();
    const QString key = QString("%1|%2x%3|%4|%5|%6|%7")
                            .arg(text())
                            .arg(width())
                            .arg(height())
                            .arg(underMouse())
                            .arg(picked_)
                            .arg(hasFocus())
                            .arg(dpr);
    if (key == faceKey_)
        return face_;
    faceKey_ = key;
    face_ = QPixmap(size() * dpr);
    face_.setDevicePixelRatio(dpr);
    face_.fill(Qt::transparent);
    QPainter p(&face_);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QRectF top = outer.adjusted(2, 2, -2, -3);
    QPainterPath face;
    face.addRoundedRect(top, 3, 3);
    p.fillPath(face, underMouse() ? QColor(58, 62, 72) : QColor(40, 43, 50));
    if (picked_ || hasFocus()) {
        p.setPen(QPen(picked_ ? QColor(255, 176, 32) : palette().highlight().color(), 1.5));
        p.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    QFont f = font();
    f.setPixelSize(std::max(8, static_cast<int>(top.height() * 0.42)));
    p.setFont(f);
    p.setPen(QColor(226, 229, 236));
    const QString label =
        QFontMetrics(f).elidedText(text(), Qt::ElideRight, static_cast<int>(top.width()) - 2);
    p.drawText(top, Qt::AlignCenter, label);
    return face_;
}

void CKeyCapUI::paintEvent(QPaintEvent*) {
    const QPixmap& face = Face();
    QPainter p(this);
    // The LED's light shows around the cap.
    const bool lit = led_.red() + led_.green() + led_.blue() >= 24;
    p.fillRect(QRectF(rect()).adjusted(1, 1, -1, -1), lit ? led_ : QColor(24, 26, 30));
    p.drawPixmap(0, 0, face);
}
