#include "shell/key_cap.h"

#include <QEvent>

#include "shell/keyboard_picture.h"

CKeyCapUI::CKeyCapUI(CKeyboardPictureUI* picture) : QAbstractButton(picture), picture_(picture) {
    hide();
}

bool CKeyCapUI::event(QEvent* event) {
    // Never shown, so never styled: the style sheet's rules worked out and
    // kept for each of a hundred keys cost megabytes for nothing.
    if (event->type() == QEvent::Polish)
        return true;
    return QAbstractButton::event(event);
}

void CKeyCapUI::SetLabel(const QString& label) {
    if (label == text())
        return;
    setText(label);
    Changed();
}

void CKeyCapUI::SetLedColour(const QColor& colour) {
    if (colour == led_)
        return;
    led_ = colour;
    picture_->LedChanged(this);
}

void CKeyCapUI::SetPicked(bool on) {
    if (on == picked_)
        return;
    picked_ = on;
    Changed();
}

void CKeyCapUI::Changed() {
    picture_->FaceChanged(this);
}
