// Windows kept whole on their screen at any display scale: Qt scales every
// window by the screen's own factor, so a window's logical size can exceed
// a small or highly scaled screen; such a window is made smaller (its
// layouts allow it) and moved inside the screen's available area.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

// The rectangle `wanted` moved (and, when larger, shrunk) into `area`.
QRect FitInto(const QRect& wanted, const QRect& area);
// Places `window` at `wanted` (frame coordinates) within its screen.
void PlaceOnScreen(QWidget* window, const QRect& wanted, QScreen* screen = nullptr);
